// Checks stack entries that a Windows test wrote against the image's own
// DWARF, asked through LLVM's address queries (the inline chain and the
// subprogram that hold an address) rather than through the rows and ranges
// the module data builder collects.
//   stack-entries-oracle FOLDER-OR-DUMP...
// Each dump line (files "*.tsv" of a folder): image path as Windows saw it,
// offset from the image start, unit, class, routine, line (tab-separated).
// Lines about an image built after the dump was written are left out.
// Prints every entry that disagrees; fails on any, and when no entry is left.
#include <llvm/DebugInfo/DWARF/DWARFContext.h>
#include <llvm/Object/COFF.h>
#include <llvm/Object/ObjectFile.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using llvm::DWARFDie;
namespace dwarf = llvm::dwarf;

struct Location {
    std::string unit, ownerClass, routine;
    uint32_t line = 0;

    bool operator==(const Location&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Location& l) {
    return out << l.unit << " | " << l.ownerClass << " | " << l.routine << " | " << l.line;
}

// Wine shows the host's root as drive Z.
std::string HostPath(std::string path) {
    if (path.size() > 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':') path.erase(0, 2);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string NameOf(const DWARFDie& die) {
    const char* name = die.getShortName();
    return name ? name : "";
}

// A definition's name and scope live with its declaration.
DWARFDie DeclarationOf(DWARFDie die) {
    for (DWARFDie next = die; next;) {
        die = next;
        next = die.getAttributeValueAsReferencedDie(dwarf::DW_AT_specification);
        if (!next) next = die.getAttributeValueAsReferencedDie(dwarf::DW_AT_abstract_origin);
    }
    return die;
}

bool IsRecord(const DWARFDie& die) {
    return die && (die.getTag() == dwarf::DW_TAG_class_type || die.getTag() == dwarf::DW_TAG_structure_type ||
                   die.getTag() == dwarf::DW_TAG_union_type);
}

bool IsClosure(const DWARFDie& scope) {
    const std::string name = NameOf(scope);
    return IsRecord(scope) && (name.empty() || name.rfind("<lambda", 0) == 0) &&
           scope.getParent().getTag() == dwarf::DW_TAG_subprogram;
}

class Image {
public:
    explicit Image(const std::string& path) {
        auto binary = llvm::object::ObjectFile::createObjectFile(path);
        if (!binary) throw std::runtime_error(path + ": " + llvm::toString(binary.takeError()));
        binary_ = std::move(*binary);
        const auto* coff = llvm::dyn_cast<llvm::object::COFFObjectFile>(binary_.getBinary());
        if (!coff) throw std::runtime_error(path + ": not a PE image");
        imageBase_ = coff->getImageBase();
        context_ = llvm::DWARFContext::create(*binary_.getBinary());
    }

    Location locate(uint64_t offset) {
        const uint64_t address = imageBase_ + offset;
        Location location;
        // Code inlined into a routine is shown as the line of the call in
        // it: the last level of the inline chain, whose routine is the
        // subprogram around the address.
        const llvm::DIInliningInfo chain = context_->getInliningInfoForAddress(
            {address, llvm::object::SectionedAddress::UndefSection},
            llvm::DILineInfoSpecifier(llvm::DILineInfoSpecifier::FileLineInfoKind::AbsoluteFilePath,
                                      llvm::DINameKind::None));
        if (chain.getNumberOfFrames() > 0) {
            const llvm::DILineInfo& call = chain.getFrame(chain.getNumberOfFrames() - 1);
            location.unit = FileName(call.FileName);
            location.line = call.Line;
        }
        DWARFDie routine = context_->getDIEsForAddress(address).FunctionDIE;
        while (routine && routine.getTag() != dwarf::DW_TAG_subprogram) routine = routine.getParent();
        if (!routine) return location;
        location.routine = NameOf(routine);
        DWARFDie scope = DeclarationOf(routine).getParent();
        if (IsClosure(scope)) {
            const DWARFDie holder = DeclarationOf(scope.getParent());
            const std::string closure = NameOf(scope);
            location.routine = NameOf(holder) + "::" + (closure.empty() ? "<lambda>" : closure);
            scope = holder.getParent();
        }
        if (IsRecord(scope)) location.ownerClass = NameOf(scope);
        return location;
    }

private:
    llvm::object::OwningBinary<llvm::object::ObjectFile> binary_;
    std::unique_ptr<llvm::DWARFContext> context_;
    uint64_t imageBase_ = 0;
};

// The module data keeps at most 127 characters of a class or routine name.
std::string AsStored(std::string text) {
    if (text.size() > 127) text.resize(127);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> dumps;
    for (int i = 1; i < argc; ++i) {
        if (!fs::is_directory(argv[i])) {
            dumps.emplace_back(argv[i]);
            continue;
        }
        for (const auto& file : fs::directory_iterator(argv[i]))
            if (file.path().extension() == ".tsv") dumps.push_back(file.path());
    }
    std::map<std::string, std::unique_ptr<Image>> images;
    size_t checked = 0, wrong = 0, stale = 0;
    try {
        for (const fs::path& dumpPath : dumps) {
            std::ifstream dump(dumpPath);
            if (!dump) throw std::runtime_error(dumpPath.string() + ": cannot be read");
            for (std::string line; std::getline(dump, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.empty()) continue;
                std::vector<std::string> fields;
                std::stringstream split(line);
                for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
                fields.resize(6);
                const std::string path = HostPath(fields[0]);
                if (fs::last_write_time(path) > fs::last_write_time(dumpPath)) {
                    ++stale;
                    continue;
                }
                auto& image = images[path];
                if (!image) image = std::make_unique<Image>(path);
                const uint64_t offset = std::stoull(fields[1], nullptr, 16);
                const Location runtime{fields[2], fields[3], fields[4], static_cast<uint32_t>(std::stoul(fields[5]))};
                Location expected = image->locate(offset);
                expected.ownerClass = AsStored(expected.ownerClass);
                expected.routine = AsStored(expected.routine);
                ++checked;
                if (runtime == expected) continue;
                ++wrong;
                std::cout << FileName(path) << "+0x" << std::hex << offset << std::dec << " ("
                          << dumpPath.filename().string() << "):\n  runtime: " << runtime << "\n  DWARF:   " << expected
                          << "\n";
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "stack-entries-oracle: " << error.what() << "\n";
        return 2;
    }
    std::cout << checked << " stack entries checked against DWARF, " << wrong << " differ";
    if (stale) std::cout << " (" << stale << " left out: written before their image was built)";
    std::cout << "\n";
    return checked == 0 || wrong != 0 ? 1 : 0;
}
