#pragma once
#include <functional>
#include <optional>
#include <string>

#include "app/BatchReport.h"

#include "app/BDEUtil.h"
#include "app/LocalSqlQuery.h"
#include "rtl/forms/Button.h"
#include "rtl/forms/ComboBox.h"
#include "rtl/forms/Edit.h"
#include "rtl/forms/Form.h"
#include "rtl/forms/Gauge.h"
#include "rtl/forms/GroupBox.h"
#include "rtl/forms/Label.h"
#include "rtl/forms/Memo.h"
#include "rtl/forms/OpenDialog.h"
#include "rtl/forms/Panel.h"
#include "rtl/forms/ProgressBar.h"

namespace app {

// The program's single window.
class TMainForm : public rtl::Form {
public:
    TMainForm();

    rtl::Button* ExitBtn;
    rtl::Panel* Panel1;
    rtl::GroupBox* GroupBox1;
    rtl::ComboBox* AliasCombo;
    rtl::ComboBox* TableCombo;
    rtl::Edit* TableLocEdit;
    rtl::Button* ByDirectBtn;
    rtl::GroupBox* GroupBox2;
    rtl::Label* FieldsLB;
    rtl::Label* RecSizeLB;
    rtl::Label* IndexLB;
    rtl::Label* ValidLB;
    rtl::Label* RefLB;
    rtl::Label* RestructLB;
    rtl::Label* AuxPassLB;
    rtl::Label* CodePageLB;
    rtl::Label* BlockSizeLB;
    rtl::Label* TabLvlLB;
    rtl::Button* VerifyBtn;
    rtl::Button* RebuildBtn;
    rtl::GroupBox* GroupBox3;
    rtl::ProgressBar* PBHeader;
    rtl::ProgressBar* PBIndexes;
    rtl::ProgressBar* PBData;
    rtl::ProgressBar* PBRebuild;
    rtl::Label* MessageLB;
    rtl::Memo* Memo1;
    rtl::Panel* pnl1;
    rtl::Gauge* Gauge1;
    rtl::Label* lbl1;
    rtl::OpenDialog OpenDialog1{"DB Files|*.db"};
    // Local SQL on the tables of the alias being checked.
    LocalSqlQuery qry1;

    // The session with the table-utility library, from creation to destruction.
    TBDEUtil* FUtil = nullptr;

    // Verify and rebuild of the table in TableLocEdit.
    void VerifyBtnClick();
    void RebuildBtnClick();
    // Verifies, then rebuilds whatever the level; true when both worked.
    bool BatchVerifyTable();
    // The purge, verification and rebuild of one table of a batch run; false
    // when the table is not sound or its work failed (said in the log).
    bool CheckBatchTable(const std::string& table);
    bool BatchRebuildTable();

    // Alias, directory and table selection with the table's facts.
    void FillAliasList();
    void ResetStatus();
    void ResetTableInfo();
    void ClearTableSelection();
    void SetTablePath(const std::string& path);
    void SelectTableFromLists();
    void ShowTableInfo();
    void AliasComboChange();
    void TableComboChange();
    void ByDirectBtnClick();

    // The batch run over the pharmacy's aliases, each switched on or off.
    void RunTableCheck(bool orventa, bool orvdados, bool orvinter);
    void CheckAliasTables(const std::string& alias);
    // False when the alias is not configured: the run skips it.
    bool SelectBatchAlias(const std::string& alias);
    // The report's rows, new for every run.
    std::optional<BatchReport> ReportLines;

    // How the last batch run ended.
    enum class BatchRun { NotRun, Cancelled, Interrupted, ReportNotSaved, Completed };
    BatchRun lastRun() const { return lastRun_; }
    // Tables the last batch run went through, whatever their outcome.
    int tablesChecked() const { return tablesChecked_; }
    // The activation's work (sibling check, then the batch run once) for a
    // run that nobody watches, in case the window never becomes active.
    void runUnattended();

    // Deletes the table's rows whose primary-key fields, as the server's
    // catalogue names them, are empty. The name is as listed for the alias.
    void PurgeBlankKeyRows(const std::string& tableName);

private:
    void FormCreate();
    void FormDestroy();
    void FormActivate();
    void FormClose(rtl::CloseAction& action);
    void ExitBtnClick();

    void createSelectionGroup();
    void createFactsGroup();
    void createStatusGroup();
    void createBatchPanel();
    // The rebuild steps shared by the button and the batch run; true when
    // the library rebuilt the table.
    bool rebuildTable();
    // Verifies the table in TableLocEdit and shows its level; `afterwards`
    // runs while the wait cursor and the progress callback are still in
    // place. False when the verification itself failed.
    bool verifyTable(const std::function<bool()>& afterwards);
    // False, with the reason shown (in a box, or in the log during the batch
    // run), when the path in TableLocEdit is longer than the library takes.
    bool tablePathFits();
    void setMemoHeight(int height);
    class RunInProgress;

    BatchRun lastRun_ = BatchRun::NotRun;
    int tablesChecked_ = 0;
    bool batchStarted_ = false;
    bool batchRunning_ = false;
    // The window was closed while the run was under way.
    bool closedDuringRun_ = false;

    // A failing marker is reported once; activations that find it still
    // failing (every close of that report reactivates the window) stay quiet.
    bool markerFailureReported_ = false;
};

extern TMainForm* MainForm;
// True at the start of each batch run, false once a table fails.
extern bool AllTablesOk;
// The synchroniser's window existed at the last activation.
extern bool SiblingWasRunning;

}  // namespace app
