#pragma once
// The shape of the e-mail data the workstations send to a client: address, subject, the count of
// body lines, then the lines themselves, each followed by ";". Fields are not escaped: the
// workstation reads the body by its count.
#include <string>
#include <vector>

class TRelanceSettings;

std::string MailDataReply(const std::string& Mail, const std::string& Subject,
                          const std::vector<std::string>& Body);
// The closing formula, two empty lines and the four signature lines.
void AppendSalutations(std::vector<std::string>& Body, const TRelanceSettings& Settings);
