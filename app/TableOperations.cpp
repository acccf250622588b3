// Verify and rebuild of the table whose path stands in TableLocEdit.
#include <string>

#include "app/MainForm.h"
#include "app/RebuildRequest.h"
#include "app/VerificationLevelText.h"
#include "base/PathPieces.h"
#include "engine/EngineStatus.h"
#include "engine/TableUtility.h"
#include "rtl/Application.h"
#include "rtl/forms/MessageBox.h"
#include "rtl/forms/Screen.h"

namespace app {
namespace {

// Passed to the library: the driver type and the names of the verify error, backup, key-violation
// and problem tables.
constexpr const char* kDriverType = "PARADOX";
constexpr const char* kVerifyErrorTable = "VERIFY.DB";
constexpr const char* kBackupTable = "Backup.Db";
constexpr const char* kKeyViolationTable = "KEYVIOL.DB";
constexpr const char* kProblemTable = "PROBLEM.DB";

// level is set to zero first, so a failed call leaves it at zero. The library's status is
// returned, with 0 for success.
uint16_t Verify(TBDEUtil& util, const std::string& path, int32_t& level) {
    level = 0;
    return TUVerifyTable(util.Handle, path.c_str(), kDriverType, kVerifyErrorTable, nullptr, 0, &level);
}

constexpr const char* kPathTooLong =
    "O caminho da tabela tem mais de 260 caracteres; a tabela não pode ser verificada nem reconstruída.";

// The box is titled with the application's title.
void ShowError(const std::string& text) { rtl::ShowMessageBox(text, rtl::App().title(), MB_OK | MB_ICONERROR); }

}  // namespace

bool TMainForm::tablePathFits() {
    const std::string path = TableLocEdit->text();
    if (RebuildRequest::PathFits(path)) return true;
    // During the batch run no box is shown, so the run does not stop for a click. The memo line
    // starts with the table's file name.
    if (batchRunning_) {
        Memo1->addLine(base::FileNameOf(path) + ": " + kPathTooLong);
    } else {
        ShowError(kPathTooLong);
    }
    return false;
}

bool TMainForm::verifyTable(const std::function<bool()>& afterwards) {
    // The wait cursor lasts for this scope, so it is restored on every return.
    rtl::WaitCursor wait;
    ResetStatus();
    if (!tablePathFits()) return false;
    const std::string path = TableLocEdit->text();
    // The session is reopened before each verification. The progress registration lives until this
    // method returns, so afterwards() also reports through it.
    FUtil->ReopenSession();
    ProgressRegistration progress(*FUtil);
    int32_t level = 0;
    // A table that cannot be verified says why: a silent button reads as
    // "nothing happened".
    if (const uint16_t status = Verify(*FUtil, path, level)) {
        MessageLB->setText(engine::StatusText(status));
        return false;
    }
    MessageLB->setText(VerificationLevelText(level));
    // The result of afterwards becomes this method's result; for the button, it is always true.
    return afterwards();
}

void TMainForm::VerifyBtnClick() {
    verifyTable([] { return true; });
}

void TMainForm::RebuildBtnClick() { rebuildTable(); }

bool TMainForm::rebuildTable() {
    rtl::WaitCursor wait;
    ResetStatus();
    if (!tablePathFits()) return false;
    const std::string path = TableLocEdit->text();
    FUtil->ReopenSession();
    ProgressRegistration progress(*FUtil);
    int32_t level = 0;
    // Unlike verifyTable, this passes the verification status to CheckStatus rather than to the
    // message label.
    engine::CheckStatus(Verify(*FUtil, path, level));

    RebuildRequest::Counts counts;
    // A failure to read the counts returns false without any message.
    if (TUGetCRTblDescCount(FUtil->Handle, path.c_str(), &counts.fields, &counts.indexes, &counts.security,
                            &counts.validity, &counts.referential, &counts.optionalParams, &counts.optionalData) != 0)
        return false;
    // The request must outlive TURebuildTable, because its bytes hold the addresses of its own
    // buffers.
    RebuildRequest request(path, counts);
    if (TUFillCRTblDesc(FUtil->Handle, request.data(), path.c_str(), nullptr) != 0) {
        ShowError("Erro no preenchimento da estrutura da tabela");
        return false;
    }
    // A status of 0 counts as rebuilt. The backup, key-violation and problem tables are named for
    // the library.
    const bool rebuilt = TURebuildTable(FUtil->Handle, path.c_str(), kDriverType, kBackupTable, kKeyViolationTable,
                                        kProblemTable, request.data()) == 0;
    MessageLB->setText(rebuilt ? "Reconstrução concluída com sucesso." : "Não foi possível reconstruir a tabela.");
    return rebuilt;
}

bool TMainForm::BatchVerifyTable() {
    // The rebuild runs as verifyTable's afterwards, only after a successful verification, and
    // under the same wait cursor and progress registration.
    return verifyTable([this] { return BatchRebuildTable(); });
}

bool TMainForm::BatchRebuildTable() {
    // Paint the verification's text before the rebuild starts.
    rtl::App().processMessages();
    return rebuildTable();
}

}  // namespace app
