/*
 * Fills every value of the general groups in one pass. Program facts and dates come from the
 * context, the exception items from the raise address, and the user, computer, operating system
 * and network facts from the system helpers. The active-controls items are filled only when the
 * context shows them. The foreground window is read at gathering time, while the focused control's
 * class and text come from the context.
 */
#include "crash/report/system/GeneralFacts.h"

#include "base/PlainText.h"
#include "crash/config/OperatingSystem.h"
#include "crash/config/TimeTexts.h"
#include "crash/report/system/ActiveWindow.h"
#include "crash/report/system/ComputerFacts.h"
#include "crash/report/system/DefaultPrinter.h"
#include "crash/report/system/ExceptionFacts.h"
#include "crash/report/system/LanguageFacts.h"
#include "crash/report/system/NetworkFacts.h"
#include "crash/report/system/ProgramFacts.h"
#include "crash/report/system/UserFacts.h"
#include "crash/report/system/VideoCard.h"

namespace faultra {

GeneralValues GatherGeneralValues(const ExceptionContext& context) {
    using G = GeneralItem;
    GeneralValues v;
    // The UTC offset is read once and used for both the start date and the exception date.
    const int offset = CurrentUtcOffsetMinutes();
    v[G::StartDate] = FormatReportDate(context.programStart, offset);
    v[G::NameDescription] = ProgramNameAndDescription();
    v[G::VersionNumber] = ProgramVersion();
    v[G::Parameters] = CommandLineParameters(GetCommandLineA());
    v[G::CompilationDate] = CompilationDate(context.buildStampUtc);
    // Up time is the number of days between program start and exception, formatted by
    // FormatDuration.
    v[G::UpTime] = FormatDuration(DaysBetween(context.programStart, context.exceptionTime));

    v[G::Date] = FormatReportDate(context.exceptionTime, offset);
    v[G::Address] = AddressText(context.raiseAddress);
    v[G::ModuleName] = ModuleNameOfAddress(context.raiseAddress);
    v[G::ModuleVersion] = ModuleVersionOfAddress(context.raiseAddress);
    v[G::Type] = context.typeName;
    v[G::Message] = context.message;
    v[G::Id] = context.exceptionId;
    // A freshly gathered report always has a count of "1" and the status "New".
    v[G::Count] = "1";
    v[G::Status] = "New";

    v[G::UserId] = LoginName();
    v[G::UserName] = RegisteredOwner();
    v[G::Email] = context.email;
    v[G::Company] = RegisteredOrganization();
    v[G::Privileges] = ProcessPrivileges();

    // The flag is copied so that readers know whether the four active-controls items were filled;
    // when it is false, those items keep their default values.
    v.activeControlsShown = context.activeControlsShown;
    if (context.activeControlsShown) {
        const HWND foreground = GetForegroundWindow();
        v[G::FormClass] = WindowClassText(foreground);
        v[G::FormText] = WindowCaptionText(foreground);
        v[G::ControlClass] = context.focusClass;
        v[G::ControlText] = WithoutControlRuns(context.focusText);
    }

    v[G::ComputerName] = ComputerName();
    v[G::TotalMemory] = TotalMemoryText();
    v[G::FreeMemory] = FreeMemoryText();
    v[G::TotalDisk] = TotalDiskText();
    v[G::FreeDisk] = FreeDiskText();
    v[G::SystemUpTime] = SystemUpTime();
    v[G::Processor] = ProcessorName();
    v[G::DisplayMode] = DisplayModeText();
    v[G::DisplayDpi] = DisplayDpiText();
    v[G::VideoCard] = VideoCardText();
    v[G::Printer] = DefaultPrinterText();

    // The version is read once and shared by the name, build and service-pack items.
    const OsVersion os = RunningOsVersion();
    v[G::OsType] = OperatingSystemName(os);
    v[G::OsBuild] = BuildNumberText(os);
    v[G::OsUpdate] = base::Trimmed(os.servicePack);
    v[G::OsLanguage] = SystemLanguageName();
    v[G::OsCharset] = SystemCharsetText();

    // The adapters are queried once; each network value lists every adapter, joined by " - ".
    const NetworkTexts network = NetworkAdapterTexts();
    v[G::IpAddress] = network.addresses;
    v[G::Submask] = network.masks;
    v[G::Gateway] = network.gateways;
    v[G::Dns1] = network.dns1;
    v[G::Dns2] = network.dns2;
    v[G::Dhcp] = network.dhcp;
    return v;
}

}  // namespace faultra
