#pragma once
// The end of every printable report: the composed buffer goes into the preview, and the preview's
// document, as RTF text, is the reply.
#include <string>

class TBequille;
class TKestruneConsole;

std::string TransferBequilleToReply(TBequille& Bequille, TKestruneConsole& Console);
