// The batch run: every table of the pharmacy's aliases verified and rebuilt,
// logged in Memo1 and listed in the report file.
#include <windows.h>

#include <string>

#include "app/BatchReport.h"
#include "app/MainForm.h"
#include "app/ServerConnectionSetup.h"
#include "app/SiblingProtocol.h"
#include "engine/Engine.h"
#include "engine/EngineError.h"
#include "rtl/Application.h"
#include "rtl/Exceptions.h"
#include "rtl/forms/MessageBox.h"

namespace app {

bool AllTablesOk = true;

namespace {

constexpr const char* kBatchAliases[] = {"ORVENTA", "ORVDADOS", "ORVINTER"};
const std::string kRule(60, '-');

// The first entry whose text matches, ignoring case; -1 when none does.
int FindComboEntry(const rtl::ComboBox& combo, const std::string& text) {
    for (int i = 0; i < combo.count(); ++i)
        if (lstrcmpiA(combo.item(i).c_str(), text.c_str()) == 0) return i;
    return -1;
}

bool FileCanBeReplaced(const std::string& path) {
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES || DeleteFileA(path.c_str());
}

}  // namespace

// While a run is under way. The selection stays with the run: between tables
// the window handles input, and a change of alias or table there would pull
// the list from under it. A close waits for the run to stop before the
// synchroniser, which opens the same tables, is started again.
class TMainForm::RunInProgress {
public:
    explicit RunInProgress(TMainForm& form) : form_(form) {
        form_.batchRunning_ = true;
        setSelectionEnabled(false);
    }
    ~RunInProgress() {
        form_.batchRunning_ = false;
        setSelectionEnabled(true);
        if (form_.closedDuringRun_) {
            form_.closedDuringRun_ = false;
            if (SiblingWasRunning) RestartSibling();
        }
    }

private:
    void setSelectionEnabled(bool enabled) {
        form_.AliasCombo->setEnabled(enabled);
        form_.TableCombo->setEnabled(enabled);
        form_.ByDirectBtn->setEnabled(enabled);
        const bool tableChosen = enabled && !form_.TableLocEdit->text().empty();
        form_.VerifyBtn->setEnabled(tableChosen);
        form_.RebuildBtn->setEnabled(tableChosen);
    }

    TMainForm& form_;
};

void TMainForm::RunTableCheck(bool orventa, bool orvdados, bool orvinter) {
    AllTablesOk = true;
    lastRun_ = BatchRun::Cancelled;
    const std::string path = BatchReportPath();
    if (!FileCanBeReplaced(path)) {
        rtl::ShowMessage("Erro ao tentar excluir o arquivo \"" + path + "\". \rO procediemnto será cancelado!");
        return;
    }
    lastRun_ = BatchRun::Interrupted;
    tablesChecked_ = 0;
    ReportLines.emplace();
    RunInProgress running(*this);

    setMemoHeight(182);
    pnl1->setVisible(true);
    Memo1->clear();
    Memo1->addLine("                       Acompanhamento");
    Memo1->addLine(kRule);
    const int alias = AliasCombo->itemIndex();
    Memo1->addLine(std::string(26, ' ') + (alias < 0 ? std::string() : AliasCombo->item(alias)));

    const bool switches[] = {orventa, orvdados, orvinter};
    for (int i = 0; i < 3; ++i)
        if (switches[i]) CheckAliasTables(kBatchAliases[i]);

    // A run that could look at no table has found nothing to vouch for.
    if (tablesChecked_ == 0)
        Memo1->addLine("=> Nenhuma tabela foi verificada!");
    else if (AllTablesOk)
        Memo1->addLine("=> Nenhum erro foi encontrado!");
    Memo1->addLine(kRule);
    Memo1->addLine("                   Procedimento concluído!");
    setMemoHeight(Panel1->bounds().height);
    pnl1->setVisible(false);

    const bool saved = ReportLines->save(path);
    ReportLines.reset();
    if (!saved) {
        lastRun_ = BatchRun::ReportNotSaved;
        rtl::ShowMessage("Erro ao tentar salvar o arquivo \"" + path + "\".");
        return;
    }
    lastRun_ = BatchRun::Completed;
}

void TMainForm::CheckAliasTables(const std::string& alias) {
    ConfigureServerConnection("");
    try {
        if (!SelectBatchAlias(alias)) {
            Memo1->addLine("=>Alias " + alias + " não encontrado!");
            return;
        }
    } catch (const engine::EEngineError& error) {
        // An unmapped network drive, say: the other aliases are still checked.
        if (error.status() != engine::kAliasFolderUnreadable) throw;
        AllTablesOk = false;
        engine::DatabaseDesc desc{};
        engine::DescribeAlias(alias.c_str(), &desc);
        Memo1->addLine("=>Alias " + alias + " (" + desc.physicalDir + "): " + error.engineText());
        return;
    }
    const int tables = TableCombo->count();
    Gauge1->setMinValue(0);
    Gauge1->setProgress(0);
    Gauge1->setMaxValue(tables);
    qry1.DatabaseName = alias;

    for (int i = 0; i < tables; ++i) {
        const std::string table = TableCombo->item(i);
        const bool ok = CheckBatchTable(table);
        if (!ok) AllTablesOk = false;
        ++tablesChecked_;
        ReportLines->addRow(alias, table, ok);
        Gauge1->setProgress(Gauge1->progress() + 1);
        lbl1->setText("Tabela " + table + "...");
        rtl::App().processMessages();
        // The window was closed: the program ends without finishing the run.
        if (rtl::App().terminated()) throw rtl::EAbort("");
    }
    if (tables == 0) Memo1->addLine("=>Nenhuma tabela encontrada!");
}

bool TMainForm::CheckBatchTable(const std::string& table) {
    try {
        TableCombo->setItemIndex(FindComboEntry(*TableCombo, table));
        PurgeBlankKeyRows(table);
        TableCombo->setItemIndex(FindComboEntry(*TableCombo, table));
        SelectTableFromLists();
        if (BatchVerifyTable()) return true;
        Memo1->addLine(table + ": Erro ao tentar mendorar a tabela. Verifique por favor!");
    } catch (const rtl::EExternal& fault) {
        // A fault while one table is worked on is reported like any other,
        // and the tables after it are still checked: the pharmacy needs them.
        rtl::App().HandleException(this);
        Memo1->addLine(table + ": a tabela não pôde ser verificada (erro interno: " + fault.message() + ").");
    }
    return false;
}

bool TMainForm::SelectBatchAlias(const std::string& alias) {
    const int index = FindComboEntry(*AliasCombo, alias);
    if (index < 0) return false;
    AliasCombo->setItemIndex(index);
    AliasComboChange();
    return true;
}

void TMainForm::setMemoHeight(int height) {
    rtl::Bounds bounds = Memo1->bounds();
    bounds.height = height;
    Memo1->setBounds(bounds);
}

}  // namespace app
