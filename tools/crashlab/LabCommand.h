#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/crashlab/LabKinds.h"

namespace crashlab {

enum class LabThread { Main, Library, Plain };

// What the lab was asked to do on its command line:
//   FaultraLab.exe [KIND [--thread rtl|plain] [--handled]] [--faulty-event] [--options FILE]
//                  [freeze [SECONDS]]
//                  [--restart-guard SECONDS] [--send-retries N] [--send-budget SECONDS]
//                  [--outbox-cap BYTES] [--server-mode-port PORT] [--web-field NAME=VALUE]...
//                  [--dialog none|box|compact|detailed]
//   FaultraLab.exe --xml-copy FILE [--options FILE]
//   FaultraLab.exe --help
// Without a kind it shows its window.
struct LabCommand {
    bool help = false;
    const LabKind* kind = nullptr;
    LabThread thread = LabThread::Main;
    bool handled = false;
    // How long the "freeze" kind blocks the main thread's message loop.
    unsigned freezeSeconds = 10;
    // The lab's custom data request handler raises an access violation.
    bool faultyEvent = false;
    std::string optionsFile;
    // Writes the XML copy of the lab's log there instead of raising.
    std::string xmlCopyFile;
    std::optional<unsigned> restartGuardSeconds;
    // The dialog kind, over the one the options name.
    std::optional<uint8_t> dialogKind;
    // How many times the lab's error event asks for a failed sending again.
    unsigned sendRetries = 0;
    std::optional<unsigned> sendBudgetSeconds;
    std::optional<unsigned long> outboxCapBytes;
    // The port of every mail exchanger when sending in server mode.
    std::optional<unsigned> serverModePort;
    // Entries name=value the lab's custom-web-fields handler adds.
    std::vector<std::string> webFields;
};

// False with a message for arguments the lab does not know.
bool ParseLabCommand(const std::vector<std::string>& arguments, LabCommand& command, std::string& error);

// The text of --help: the usage and the kinds by the names the lab accepts.
std::string LabHelp();

}  // namespace crashlab
