/*
 * Table-driven test of ApplyExportName. Each exported name is applied to a fresh entry that starts
 * as module kind. The test then compares the kind, unit file, owner class and routine that result.
 */
#include <gtest/gtest.h>

#include "crash/debuginfo/lookup/ExportName.h"

namespace faultra {
namespace {

TEST(ExportName, FormsAndTheKindsTheyGive) {
    // The rows show the accepted forms. The first `@` part becomes the unit with ".pas" added. A
    // doubled `@` before the routine gives a leading underscore ("_Fechar"). `$bctr` gives the
    // class name as the routine with no owner. A dotted name drops a trailing `@8`. Names that fit
    // no form keep routine kind with the whole name after `_`, or stay module kind with empty
    // parts.
    const struct {
        const char* name;
        uint8_t kind;
        const char* unit;
        const char* ownerClass;
        const char* routine;
    } cases[] = {
        {"PlainRoutine", kKindRoutine, "", "", "PlainRoutine"},
        {"@Balcao@TVenda@Fechar$qqrv", kKindUnit, "Balcao.pas", "TVenda", "Fechar"},
        {"@Balcao@Abrir$qqrv", kKindUnit, "Balcao.pas", "", "Abrir"},
        {"@Balcao@TVenda@@Fechar$qqrv", kKindUnit, "Balcao.pas", "TVenda", "_Fechar"},
        {"@System@@LStrClr$qqrpv", kKindUnit, "System.pas", "", "_LStrClr"},
        {"@Balcao@TVenda@$bctr$qqrv", kKindUnit, "Balcao.pas", "", "TVenda"},
        {"Caixa.TCaixa.Somar", kKindUnit, "Caixa.pas", "TCaixa", "Somar"},
        {"Caixa.Total@8", kKindUnit, "Caixa.pas", "", "Total"},
        {"Caixa.@Total", kKindUnit, "Caixa.pas", "", ""},
        {"@$xp$6TVenda", kKindRoutine, "", "", "_$xp$6TVenda"},
        {"@Sem@Cifrao", kKindRoutine, "", "", "_Sem@Cifrao"},
        {"?Fechar@TVenda@@QAEXXZ", kKindModule, "", "", ""},
        {"a.b.c.d", kKindModule, "", "", ""},
        {"@a.b", kKindModule, "", "", ""},
    };
    for (const auto& c : cases) {
        TFaultraStackEntry entry{};
        // Kind is preset to kKindModule, the value the unsplittable rows expect, so those rows
        // pass only if the parts stay empty.
        entry.Kind = kKindModule;
        ApplyExportName(c.name, entry);
        // Streaming the name tags each failure with the row that caused it.
        EXPECT_EQ(entry.Kind, c.kind) << c.name;
        EXPECT_EQ(entry.UnitFile.str(), c.unit) << c.name;
        EXPECT_EQ(entry.OwnerClass.str(), c.ownerClass) << c.name;
        EXPECT_EQ(entry.Routine.str(), c.routine) << c.name;
    }
}

}  // namespace
}  // namespace faultra
