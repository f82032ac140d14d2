#pragma once
// The browser workstation's pages: static files compiled into the program, served at / (the page)
// and /app/NAME (its scripts, style and images), with a policy that lets them load their own
// scripts and styles and call the API, and nothing else.
#include "http_service.h"

// Answers Call when it asks for a page or one of its files, and says whether it did.
bool ServePage(const THttpCall& Call, const TRespond& Respond);
