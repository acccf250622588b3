/*
 * Describes one small program as MAP text, a JDBG blob and a TD32 block with identical units,
 * files, routines and lines. Tests can then expect each reader to give the same answers for the
 * same code offset.
 */
#include "SampleProgram.h"

#include "JdbgWriter.h"
#include "TD32Writer.h"

namespace testsupport {

std::string SampleMapText() {
    // Addresses are segment:offset, with segment 0001 being the code at 0x00401000. Line sections
    // hold line and offset pairs, four to a row. Main.Counter, in the data segment, is listed by
    // value only.
    return "\r\n"
           " Start         Length     Name                   Class\r\n"
           " 0001:00401000 00000180H .text                   CODE\r\n"
           " 0002:00402000 00000040H .data                   DATA\r\n"
           "\r\n"
           "\r\n"
           "Detailed map of segments\r\n"
           "\r\n"
           " 0001:00000000 00000100 C=CODE     S=.text    G=(none)   M=Main     ACBP=A9\r\n"
           " 0001:00000100 00000080 C=CODE     S=.text    G=(none)   M=Tools    ACBP=A9\r\n"
           " 0002:00000000 00000040 C=DATA     S=.data    G=DGROUP   M=Main     ACBP=A9\r\n"
           "\r\n"
           "\r\n"
           "  Address         Publics by Name\r\n"
           "\r\n"
           " 0001:00000000       Main.Start\r\n"
           " 0001:00000040       Main.TForm1.Click\r\n"
           " 0001:00000100       Tools.Sum\r\n"
           "\r\n"
           "\r\n"
           "  Address         Publics by Value\r\n"
           "\r\n"
           " 0001:00000000       Main.Start\r\n"
           " 0001:00000040       Main.TForm1.Click\r\n"
           " 0001:00000100       Tools.Sum\r\n"
           " 0002:00000010       Main.Counter\r\n"
           "\r\n"
           "\r\n"
           "Line numbers for Main(Main.pas) segment .text\r\n"
           "\r\n"
           "    10 0001:00000000    11 0001:00000010    12 0001:00000020    20 0001:00000040\r\n"
           "    21 0001:00000050\r\n"
           "\r\n"
           "Line numbers for Tools(Tools.pas) segment .text\r\n"
           "\r\n"
           "     5 0001:00000100     6 0001:00000108     7 0001:00000120\r\n"
           "\r\n"
           "Bound resource files\r\n"
           "\r\n";
}

std::vector<uint8_t> SampleJdbg() {
    JdbgWriter writer;
    // Unit and file tables give the start of each range. Routines are split into a first and
    // second part, so Click is stored as "TForm1" and "Click".
    writer.units = {{0x000, "Main"}, {0x100, "Tools"}};
    writer.sourceFiles = {{0x000, "Main.pas"}, {0x100, "Tools.pas"}};
    writer.routines = {{0x000, "Main", "Start"}, {0x040, "TForm1", "Click"}, {0x100, "Tools", "Sum"}};
    // The rows ascend by start, so every stored difference is small and non-negative. All the
    // names are letters only and go into the pool in packed form.
    writer.lines = {{0x00, 10}, {0x10, 11}, {0x20, 12}, {0x40, 20}, {0x50, 21}, {0x100, 5}, {0x108, 6}, {0x120, 7}};
    return writer.Build();
}

std::vector<uint8_t> SampleTD32() {
    TD32Writer writer;
    // AddName returns the index that the module, source and routine records below refer to. The
    // routine names are given in mangled form.
    uint32_t mainUnit = writer.AddName("Main");
    uint32_t toolsUnit = writer.AddName("Tools");
    uint32_t mainFile = writer.AddName("Main.pas");
    uint32_t toolsFile = writer.AddName("Tools.pas");
    uint32_t start = writer.AddName("@Main@Start$qqrv");
    uint32_t click = writer.AddName("@Main@TForm1@Click$qqrp14System@TObject");
    uint32_t sum = writer.AddName("@Tools@Sum$qqrii");
    // Each module lists one code segment as offset and length: Main 0x000 for 0x100, Tools 0x100
    // for 0x80.
    writer.modules = {{mainUnit, {{0x000, 0x100}}}, {toolsUnit, {{0x100, 0x80}}}};
    // Source file segments carry their offset/line pairs together with start and end, e.g. Tools
    // 0x100 to 0x180.
    writer.sourceModules = {
        {{mainFile, {{{{0x00, 10}, {0x10, 11}, {0x20, 12}, {0x40, 20}, {0x50, 21}}, 0x000, 0x100}}}},
        {{toolsFile, {{{{0x100, 5}, {0x108, 6}, {0x120, 7}}, 0x100, 0x180}}}}};
    // Routine records give offset, length and name index. Click also sets the record type to
    // 0x0204; the others leave it at its default.
    writer.routines = {{0x000, 0x40, start}, {0x040, 0xC0, click, 0x0204}, {0x100, 0x80, sum}};
    return writer.Build();
}

}  // namespace testsupport
