#include "tools/crashlab/LabCommand.h"

#include <cstdlib>

namespace crashlab {
namespace {

bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool IsFreeze(const LabCommand& command) { return command.kind && std::string(command.kind->name) == "freeze"; }

}  // namespace

bool ParseLabCommand(const std::vector<std::string>& arguments, LabCommand& command, std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--help" || argument == "-h" || argument == "/?") {
            command.help = true;
        } else if (argument == "--handled") {
            command.handled = true;
        } else if (argument == "--faulty-event") {
            command.faultyEvent = true;
        } else if (argument == "--thread" && hasValue) {
            const std::string& kind = arguments[++i];
            if (kind == "rtl") {
                command.thread = LabThread::Library;
            } else if (kind == "plain") {
                command.thread = LabThread::Plain;
            } else {
                error = "--thread takes rtl or plain, not '" + kind + "'";
                return false;
            }
        } else if (argument == "--options" && hasValue) {
            command.optionsFile = arguments[++i];
        } else if (argument == "--xml-copy" && hasValue) {
            command.xmlCopyFile = arguments[++i];
        } else if (argument == "--restart-guard" && hasValue) {
            char* end = nullptr;
            const unsigned long seconds = std::strtoul(arguments[++i].c_str(), &end, 10);
            if (*end != '\0' || arguments[i].empty()) {
                error = "--restart-guard takes a number of seconds";
                return false;
            }
            command.restartGuardSeconds = static_cast<unsigned>(seconds);
        } else if (const LabKind* kind = command.kind ? nullptr : FindLabKind(argument)) {
            command.kind = kind;
            if (IsFreeze(command) && hasValue && IsNumber(arguments[i + 1]))
                command.freezeSeconds = static_cast<unsigned>(std::strtoul(arguments[++i].c_str(), nullptr, 10));
        } else {
            error = "unknown argument '" + argument + "' (FaultraLab.exe --help lists what the lab takes)";
            return false;
        }
    }
    if (!command.kind && (command.thread != LabThread::Main || command.handled)) {
        error = "--thread and --handled need a kind";
        return false;
    }
    if (IsFreeze(command) && command.thread != LabThread::Main) {
        error = "freeze blocks the main thread: it takes no --thread";
        return false;
    }
    if (command.kind && !command.xmlCopyFile.empty()) {
        error = "--xml-copy takes no kind";
        return false;
    }
    return true;
}

std::string LabHelp() {
    std::string text =
        "FaultraLab: raises one kind of exception in a program that carries the crash runtime.\n"
        "\n"
        "  FaultraLab.exe                     a window with one button per kind\n"
        "  FaultraLab.exe KIND [--thread rtl|plain] [--handled]\n"
        "                                     raises KIND (in the main thread, a thread object of\n"
        "                                     the library or a plain system thread; --handled:\n"
        "                                     inside a catch of the lab's own) and ends\n"
        "  FaultraLab.exe freeze [SECONDS]    blocks the main thread's message loop that long (10)\n"
        "  --faulty-event                     the lab's custom data request handler raises an\n"
        "                                     access violation\n"
        "  --options FILE                     applies an options text over the lab's options\n"
        "  --restart-guard SECONDS            a restarted lab failing this soon ends instead\n"
        "  FaultraLab.exe --xml-copy FILE     writes the XML copy of the lab's log (FaultraLab.qxf)\n"
        "\n"
        "Kinds:\n";
    for (const LabKind& kind : LabKinds()) {
        std::string name = kind.name;
        name.resize(18, ' ');
        text += "  " + name + kind.description + "\n";
    }
    return text;
}

}  // namespace crashlab
