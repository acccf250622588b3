#pragma once
#include <string>

#include "crash/config/OptionValues.h"

namespace app {

// Where Mendora's crash reports go, as the pharmacy's administrator sets it
// in the alias file without a rebuild:
//   [Delivery]
//   Mail=none|client|smtp|direct   Recipients=  Sender=  Subject=
//   SmtpServer=  SmtpPort=  SmtpUser=  SmtpPassword=
//   Web=none|http|https|ftp|bugzilla|fogbugz|mantis
//   WebAddress=  WebPort=  WebUser=  WebPassword=  Project=  TrackerUser=  TrackerPassword=
//   Proxy=  ProxyPort=  ProxyUser=  ProxyPassword=
// Values are taken as written (Windows-1252), blanks around them dropped.
// False with a message naming the line and the setting, never its value (it
// may be a password); `values` is then left as it was.
bool ReadDeliverySettings(const std::string& aliasFileText, faultra::OptionValues& values, std::string& error);

// Applies the alias file's settings over the options of the module data;
// a setting that is wrong is shown and none of them is applied.
void ApplyDeliverySettings();

}  // namespace app
