/*
 * Checks how a module's data block is read from a loaded DLL, either as a "QXDATA" resource or as
 * a block appended to the end of the image. Each case copies the test library
 * config_data_module.dll to a temporary file, writes data into the copy, loads it and reads it
 * with LoadModuleData into a ModuleDataTarget that fills a TFaultraModuleOptions. ResourceData
 * builds the resource from fixed contents through WriteResourceBlock, PasswordCheck and
 * WriteLineTable, so each test varies one thing: the password, the version, the busy flag or
 * damaged bytes. The tests also check that the options and target keep their defaults whenever a
 * load fails.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "crash/config/FileAccess.h"
#include "crash/config/LineTable.h"
#include "crash/config/LineTableWriter.h"
#include "crash/config/ModuleData.h"
#include "crash/config/NameCipher.h"

using namespace faultra;

namespace {

std::string ProgramFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string text = path;
    // The folder keeps its trailing backslash so a file name can be appended directly; with no
    // backslash, npos + 1 wraps to 0 and the result is empty.
    return text.substr(0, text.find_last_of('\\') + 1);
}

// A fresh copy of the test library, so each case writes its own data.
std::string LibraryCopy(const std::string& name) {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    // The case name and process id keep the copies of different cases and parallel runs apart;
    // CopyFileA with FALSE overwrites an older copy.
    const std::string path = std::string(temp) + "faultra-" + name + "-" + std::to_string(GetCurrentProcessId()) + ".dll";
    EXPECT_TRUE(CopyFileA((ProgramFolder() + "config_data_module.dll").c_str(), path.c_str(), FALSE));
    return path;
}

void AddResource(const std::string& path, const std::string& data) {
    // An ASSERT failing in this void helper returns only from the helper, and the calling test
    // goes on to load the library.
    HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    // Type 10 is RT_RCDATA; the data goes in under the name "QXDATA" as language-neutral.
    ASSERT_TRUE(UpdateResourceA(update, MAKEINTRESOURCEA(10), "QXDATA", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                const_cast<char*>(data.data()), static_cast<DWORD>(data.size())));
    ASSERT_TRUE(EndUpdateResourceA(update, FALSE));
}

// DialogKind 3 and text 3 differ from the defaults the tests see after a failed load (2 and "Error
// occurred"), so a test can tell whether the options were applied.
std::string OptionsStream() {
    TFaultraModuleOptions options("");
    options.SetDialogKind(3);
    options.SetText(3, "Ocorreu um erro");
    ByteWriter stream;
    options.SaveToStream(stream);
    return stream.Data();
}

const std::vector<LineUnit> Units = {{"Balcao.cpp", 0x20, 0x40, {{0x20, 7, "TBalcao.Abrir"}, {0x30, 9, ""}}}};

std::string ResourceData(const std::string& password, uint16_t version = CurrentDataVersion) {
    ModuleDataContents contents;
    contents.BuildStamp = {1, 2, 3, 4, 5, 6, 7, 8};
    contents.Routines = {{0, 0x1000, 10}, {11, 0x2000, 20}};
    contents.OptionsStream = OptionsStream();
    contents.PasswordCheck = PasswordCheck(password);
    contents.DebugData = WriteLineTable(Units, password);
    std::string data = WriteResourceBlock(contents);
    // Bytes 4 and 5 hold the stored version in little-endian order, which lets a test write
    // versions WriteResourceBlock would not produce: 6021 is 0x1785, so byte 4 becomes 0x85 and
    // byte 5 becomes 0x17.
    data[4] = static_cast<char>(version);
    data[5] = static_cast<char>(version >> 8);
    return data;
}

// A module's data as the runtime reads it, with the options it fills.
struct ReadData {
    TFaultraModuleOptions options{""};
    // Members are constructed in declaration order, so options must stay above data, which keeps a
    // reference to it.
    ModuleDataTarget data{options};
    bool load(HMODULE module) { return LoadModuleData(module, data); }
};

struct LoadedLibrary {
    explicit LoadedLibrary(const std::string& path) : module(LoadLibraryA(path.c_str())) {}
    ~LoadedLibrary() {
        // FreeLibrary is called only when LoadLibraryA succeeded.
        if (module) FreeLibrary(module);
    }
    HMODULE module;
};

TEST(ModuleData, ResourceGivesOptionsDebugDataAndPassword) {
    const std::string path = LibraryCopy("resource");
    AddResource(path, ResourceData("segredo"));
    LoadedLibrary library(path);
    ASSERT_NE(library.module, nullptr);
    EXPECT_TRUE(HasDataResource(library.module));
    EXPECT_FALSE(HasAppendedData(library.module));
    // The current version is 6020, the value ResourceData writes by default.
    EXPECT_EQ(StoredDataVersion(library.module), 6020);
    EXPECT_TRUE(HasUsableData(library.module));

    ReadData record;
    ASSERT_TRUE(record.load(library.module));
    EXPECT_EQ(record.data.DataVersion, 6020);
    EXPECT_EQ(record.data.BuildStamp, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(record.options.DialogKind(), 3);
    EXPECT_EQ(record.options.RawText(3), "Ocorreu um erro");
    EXPECT_EQ(record.data.DataPassword, "segredo");
    EXPECT_TRUE(record.data.PasswordOk);
    ASSERT_TRUE(record.data.LineTable);
    const auto hit =
        LookupLineTable(*record.data.LineTable, 0x31, {record.data.DataVersion, record.data.DataPassword, true}, nullptr);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->UnitFile, "Balcao.cpp");
    EXPECT_EQ(hit->OwnerClass, "TBalcao");
    EXPECT_EQ(hit->SourceLine, 9u);
}

TEST(ModuleData, PasswordFallsBackToTheProcessHandlers) {
    const std::string path = LibraryCopy("password");
    AddResource(path, ResourceData("outra"));
    LoadedLibrary library(path);
    ReadData withoutHandler;
    ASSERT_TRUE(withoutHandler.load(library.module));
    EXPECT_FALSE(withoutHandler.data.PasswordOk);
    // A wrong password still leaves the line table loaded.
    EXPECT_TRUE(withoutHandler.data.LineTable) << "the names stay, unreadable";

    SetProcessPasswordQuestion([] { return std::string("outra"); });
    ReadData withHandler;
    ASSERT_TRUE(withHandler.load(library.module));
    // The handler is cleared at once, so later loads in the process never see it.
    SetProcessPasswordQuestion(nullptr);
    EXPECT_TRUE(withHandler.data.PasswordOk);
    EXPECT_EQ(withHandler.data.DataPassword, "outra");
}

// Stored 601 reads as 6001. Only 6020 and above counts as usable. 6021 is newer than the runtime,
// so the load fails and the options keep DialogKind 2.
TEST(ModuleData, VersionsAreNormalisedAndNewerOnesRejected) {
    const struct {
        uint16_t stored;
        int version;
        bool loads;
    } cases[] = {{601, 6001, true}, {6020, 6020, true}, {6021, 6021, false}};
    for (const auto& c : cases) {
        const std::string path = LibraryCopy("version" + std::to_string(c.stored));
        AddResource(path, ResourceData("segredo", c.stored));
        LoadedLibrary library(path);
        EXPECT_EQ(StoredDataVersion(library.module), c.version);
        EXPECT_EQ(HasUsableData(library.module), c.version >= 6020);
        ReadData record;
        EXPECT_EQ(record.load(library.module), c.loads) << c.stored;
        EXPECT_EQ(record.options.DialogKind(), c.loads ? 3 : 2) << c.stored;
        EXPECT_EQ(record.data.LineTable.has_value(), c.loads) << c.stored;
    }
}

TEST(ModuleData, BusyRuntimeReadsOptionsOnly) {
    const std::string path = LibraryCopy("busy");
    AddResource(path, ResourceData("segredo"));
    LoadedLibrary library(path);
    ReadData record;
    SetInternalOperationBusy(true);
    // The result is kept and the flag cleared before any ASSERT, so a failure cannot leave the
    // runtime marked busy for later tests.
    const bool loaded = record.load(library.module);
    SetInternalOperationBusy(false);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(record.options.DialogKind(), 3);
    EXPECT_FALSE(record.data.LineTable);
    // Only the options are read: no line table, and no password question.
    EXPECT_EQ(record.data.DataPassword, "") << "nobody was asked";
}

TEST(ModuleData, AppendedBlockIsReadWithItsVersion) {
    const std::string path = LibraryCopy("appended");
    ByteWriter block;
    // The appended layout: a 16-bit version, an 8-byte build stamp, the options stream, then the
    // debug data preceded by its 32-bit length.
    block.U16(6001);
    block.Bytes("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
    block.Bytes(OptionsStream());
    const std::string debug = WriteLineTable(Units, "segredo");
    block.U32(static_cast<uint32_t>(debug.size()));
    block.Bytes(debug);
    ByteWriter tail;
    // The tail at the very end of the file gives the block's length and then the old magic value,
    // which lets the reader find where the block starts.
    tail.U32(static_cast<uint32_t>(block.Data().size()));
    tail.U32(DataMagicOld);
    WriteWholeFile(path, ReadWholeFile(path) + block.Data() + tail.Data());

    LoadedLibrary library(path);
    ASSERT_NE(library.module, nullptr);
    EXPECT_FALSE(HasDataResource(library.module));
    EXPECT_TRUE(HasAppendedData(library.module));
    EXPECT_EQ(StoredDataVersion(library.module), 6001);
    ReadData record;
    ASSERT_TRUE(record.load(library.module));
    EXPECT_EQ(record.data.DataVersion, 6001);
    EXPECT_EQ(record.data.BuildStamp[7], 0x88);
    EXPECT_EQ(record.options.DialogKind(), 3);
    ASSERT_TRUE(record.data.LineTable);
    EXPECT_EQ(*record.data.LineTable, debug);
}

TEST(ModuleData, DamagedOrMissingDataLeavesDefaults) {
    const std::string plainPath = LibraryCopy("plain");
    LoadedLibrary plain(plainPath);
    ReadData none;
    EXPECT_FALSE(none.load(plain.module));
    // A library without data gives version 0 and a failed load.
    EXPECT_EQ(StoredDataVersion(plain.module), 0);

    const std::string path = LibraryCopy("damaged");
    std::string data = ResourceData("segredo");
    data.resize(data.size() - 10);  // the debug data's zlib stream loses its end
    AddResource(path, data);
    LoadedLibrary library(path);
    ReadData record;
    EXPECT_FALSE(record.load(library.module));
    EXPECT_EQ(record.options.DialogKind(), 2);
    EXPECT_EQ(record.options.RawText(3), "Error occurred");
    EXPECT_FALSE(record.data.LineTable);
    // A failed load applies nothing, not even the options stored ahead of the damaged part, and
    // the version keeps the target's default.
    EXPECT_EQ(record.data.DataVersion, CurrentDataVersion);
}

TEST(ModuleData, AppendedLengthBeyondTheFileIsNoData) {
    const std::string path = LibraryCopy("toolong");
    const std::string image = ReadWholeFile(path);
    ByteWriter tail;
    // The stated length is one byte more than the whole image, so the block would start before the
    // file does, and the tail is ignored.
    tail.U32(static_cast<uint32_t>(image.size()) + 1);
    tail.U32(DataMagic);
    WriteWholeFile(path, image + tail.Data());
    LoadedLibrary library(path);
    ASSERT_NE(library.module, nullptr);
    EXPECT_FALSE(HasAppendedData(library.module));
    EXPECT_EQ(StoredDataVersion(library.module), 0);
    ReadData record;
    EXPECT_FALSE(record.load(library.module));
}

}  // namespace
