/*
 * Turns the lab's arguments into a LabCommand and writes its help text. ParseLabCommand reads the
 * arguments left to right: an option that takes a value consumes the next argument, the first
 * argument naming a lab kind becomes the kind, and anything else ends parsing with a message in
 * error. Checks after the loop reject combinations the loop cannot see while reading. Fields of
 * the passed command that no argument sets keep their values.
 */
#include "tools/crashlab/LabCommand.h"

#include <cstdlib>

namespace crashlab {
namespace {

// Only the digits 0 to 9 count, with no sign or space, and the empty string is not a number.
bool IsNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Matches by the kind's name and is false while no kind has been parsed.
bool IsFreeze(const LabCommand& command) { return command.kind && std::string(command.kind->name) == "freeze"; }

}  // namespace

bool ParseLabCommand(const std::vector<std::string>& arguments, LabCommand& command, std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An option that takes a value but comes last fails this test, skips its branch and
        // reaches the kind lookup, so it is reported as unknown unless a kind has that name.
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
        } else if (argument == "--web-field" && hasValue) {
            const std::string& field = arguments[++i];
            // A field needs an '=' that is not its first character: "a=" passes with an empty
            // value, "=a" is rejected.
            if (field.find('=') == std::string::npos || field.front() == '=') {
                error = "--web-field takes NAME=VALUE, not '" + field + "'";
                return false;
            }
            command.webFields.push_back(field);
        } else if (argument == "--dialog" && hasValue) {
            const std::string& kind = arguments[++i];
            // The matched index is the stored kind: none is 0, box 1, compact 2, detailed 3.
            const char* const kinds[] = {"none", "box", "compact", "detailed"};
            for (uint8_t value = 0; value < 4; ++value)
                if (kind == kinds[value]) command.dialogKind = value;
            // The test is whether any index was stored, so none, stored as 0, still counts as a
            // match.
            if (!command.dialogKind) {
                error = "--dialog takes none, box, compact or detailed, not '" + kind + "'";
                return false;
            }
        } else if (argument == "--xml-copy" && hasValue) {
            command.xmlCopyFile = arguments[++i];
        } else if ((argument == "--restart-guard" || argument == "--send-retries" || argument == "--send-budget" ||
                    argument == "--outbox-cap" || argument == "--server-mode-port") &&
                   hasValue) {
            char* end = nullptr;
            const unsigned long number = std::strtoul(arguments[++i].c_str(), &end, 10);
            // end marks where parsing stopped, so "3x" is rejected at the x; an empty value parses
            // nothing and is rejected by the second test.
            if (*end != '\0' || arguments[i].empty()) {
                error = argument + " takes a number";
                return false;
            }
            // Each option name tested above sets one field; --restart-guard is the one left for
            // the final else.
            if (argument == "--send-retries")
                command.sendRetries = static_cast<unsigned>(number);
            else if (argument == "--send-budget")
                command.sendBudgetSeconds = static_cast<unsigned>(number);
            else if (argument == "--outbox-cap")
                command.outboxCapBytes = number;
            else if (argument == "--server-mode-port")
                command.serverModePort = static_cast<unsigned>(number);
            else
                command.restartGuardSeconds = static_cast<unsigned>(number);
        } else if (const LabKind* kind = command.kind ? nullptr : FindLabKind(argument)) {
            // The lookup runs only while no kind is set, so a second kind name falls to the
            // unknown-argument error.
            command.kind = kind;
            // The seconds are optional: "freeze 30" takes 30, while "freeze --handled" leaves the
            // default 10 and reads --handled next.
            if (IsFreeze(command) && hasValue && IsNumber(arguments[i + 1]))
                command.freezeSeconds = static_cast<unsigned>(std::strtoul(arguments[++i].c_str(), nullptr, 10));
        } else {
            error = "unknown argument '" + argument + "' (FaultraLab.exe --help lists what the lab takes)";
            return false;
        }
    }
    // Thread Main and handled false are the defaults, so any other value means the option was
    // given.
    if (!command.kind && (command.thread != LabThread::Main || command.handled)) {
        error = "--thread and --handled need a kind";
        return false;
    }
    // These checks run after the loop, so they hold whatever order the arguments came in.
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
        "  --dialog none|box|compact|detailed the report dialog to show, over the options' choice\n"
        "  --send-retries N                   the lab asks for a failed sending again, N times\n"
        "  --send-budget SECONDS              each channel's time budget (60 by default)\n"
        "  --outbox-cap BYTES                 the outbox's size limit (50 MB by default)\n"
        "  --server-mode-port PORT            sending in server mode reaches the mail exchangers there\n"
        "  --web-field NAME=VALUE             the lab's custom web fields handler adds the field\n"
        "                                     (repeatable)\n"
        "  FaultraLab.exe --xml-copy FILE     writes the XML copy of the lab's log (FaultraLab.qxf)\n"
        "\n"
        "Kinds:\n";
    for (const LabKind& kind : LabKinds()) {
        std::string name = kind.name;
        // Padding to 18 columns lines the descriptions up; a longer name is cut to 18 characters.
        name.resize(18, ' ');
        text += "  " + name + kind.description + "\n";
    }
    return text;
}

}  // namespace crashlab
