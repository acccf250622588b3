// Choosing the table to work on: by alias and table name, or by file.
#include <cstring>
#include <string>

#include "app/MainForm.h"
#include "engine/Engine.h"
#include "engine/EngineStatus.h"
#include "engine/TableUtility.h"

namespace app {
namespace {

// The desktop-table driver; aliases of other drivers are never listed.
constexpr const char* kDesktopDriver = "STANDARD";

}  // namespace

// An alias is added only when its driver type equals "STANDARD" exactly, since strcmp is
// case-sensitive. The loop ends at the first nonzero status from NextAlias.
void TMainForm::FillAliasList() {
    AliasCombo->clear();
    engine::ListHandle list = 0;
    engine::CheckStatus(engine::OpenAliasList(&list));
    engine::DatabaseDesc desc{};
    // desc is reused for every alias, and each call overwrites it.
    while (engine::NextAlias(list, &desc) == 0) {
        if (std::strcmp(desc.driverType, kDesktopDriver) == 0) AliasCombo->add(desc.name);
    }
    engine::CheckStatus(engine::CloseList(list));
}

void TMainForm::ResetStatus() {
    MessageLB->setText("");
    // All four progress bars go back to zero.
    for (rtl::ProgressBar* bar : {PBHeader, PBIndexes, PBData, PBRebuild}) bar->setPosition(0);
}

void TMainForm::ResetTableInfo() {
    // "0" matches the text these labels get when createFactsGroup builds them.
    for (rtl::Label* value : {FieldsLB, RecSizeLB, IndexLB, ValidLB, RefLB, RestructLB, AuxPassLB, CodePageLB,
                              BlockSizeLB, TabLvlLB})
        value->setText("0");
}

void TMainForm::ClearTableSelection() {
    TableLocEdit->setText("");
    VerifyBtn->setEnabled(false);
    RebuildBtn->setEnabled(false);
}

void TMainForm::SetTablePath(const std::string& path) {
    TableLocEdit->setText(path);
    // The buttons stay disabled during a batch run, so the user cannot start another verify or
    // rebuild alongside it.
    VerifyBtn->setEnabled(!batchRunning_);
    RebuildBtn->setEnabled(!batchRunning_);
}

void TMainForm::SelectTableFromLists() {
    const std::string alias = AliasCombo->item(AliasCombo->itemIndex());
    const std::string table = TableCombo->item(TableCombo->itemIndex());
    engine::DatabaseDesc desc{};
    engine::CheckStatus(engine::DescribeAlias(alias.c_str(), &desc));
    // The path joins the alias's physical directory and the table name with a backslash; for
    // example, "C:\DADOS" and "CLI.DB" give "C:\DADOS\CLI.DB".
    SetTablePath(std::string(desc.physicalDir) + "\\" + table);
    ResetStatus();
    ShowTableInfo();
}

void TMainForm::ShowTableInfo() {
    // When the properties cannot be read, the labels keep their previous values.
    if (!FUtil->GetTableProps(TableLocEdit->text())) return;
    const std::pair<rtl::Label*, unsigned> values[] = {
        {FieldsLB, engine::tableprops::kFields},
        {RecSizeLB, engine::tableprops::kRecordSize},
        {IndexLB, engine::tableprops::kIndexes},
        {ValidLB, engine::tableprops::kValidityChecks},
        {RefLB, engine::tableprops::kReferentialChecks},
        {RestructLB, engine::tableprops::kRestructureVersion},
        {AuxPassLB, engine::tableprops::kAuxPasswords},
        {CodePageLB, engine::tableprops::kCodePage},
        {TabLvlLB, engine::tableprops::kTableLevel},
        {BlockSizeLB, engine::tableprops::kBlockSize},
    };
    // Each label gets the property at its paired offset as decimal text. Because label and offset
    // come as pairs, the order of the rows above does not matter.
    for (const auto& [label, offset] : values) label->setText(std::to_string(FUtil->TableProp(offset)));
}

void TMainForm::AliasComboChange() {
    TableCombo->clear();
    // Cleared first: an alias whose tables cannot be listed leaves no table
    // of the previous alias chosen.
    ResetStatus();
    ResetTableInfo();
    ClearTableSelection();
    const std::string alias = AliasCombo->item(AliasCombo->itemIndex());
    engine::ListHandle list = 0;
    // The list has to be closed below; the names are read into a 261-byte buffer.
    engine::CheckStatus(engine::OpenTableList(alias.c_str(), "*.*", true, &list));
    char name[261] = {};
    while (engine::NextTable(list, name) == 0) TableCombo->add(name);
    engine::CheckStatus(engine::CloseList(list));
}

void TMainForm::TableComboChange() { SelectTableFromLists(); }

void TMainForm::ByDirectBtnClick() {
    // A cancelled dialog leaves the current selection as it was.
    if (!OpenDialog1.execute()) return;
    SetTablePath(OpenDialog1.fileName());
    // A file chosen by its path belongs to no listed alias, so the alias selection is cleared and
    // the table list emptied.
    AliasCombo->setItemIndex(-1);
    TableCombo->clear();
    ResetStatus();
    ShowTableInfo();
}

}  // namespace app
