/*
 * Builds and runs the program's single window. The constructor lays out a left panel with three
 * group boxes (table selection, the table's facts with the verify and rebuild buttons, then
 * progress bars and a message line), plus a log memo and a batch gauge on the right, and only then
 * wires the handlers. Creation starts the engine session, fills the alias list and creates the
 * utility object, which destruction frees. Each activation looks for the synchroniser's window and
 * leaves it the close marker, and the first activation also starts the batch run over all three
 * aliases. Closing restarts the synchroniser when it was found, unless the run is still going.
 */
#include "app/MainForm.h"

#include "app/SiblingProtocol.h"
#include "engine/Engine.h"
#include "engine/EngineStatus.h"
#include "rtl/Application.h"
#include "rtl/Exceptions.h"

namespace app {

TMainForm* MainForm = nullptr;
// Reset at every activation. FormClose reads it to decide whether to start the synchroniser again.
bool SiblingWasRunning = false;

namespace {

constexpr rtl::WindowClass kMainFormClass{"TMainForm", nullptr};

rtl::FormStyle MainFormStyle() {
    rtl::FormStyle style;
    style.caption = " Devazureru de Arquivos Danificados";
    style.clientWidth = 706;
    style.clientHeight = 404;
    style.color = rtl::clTeal;
    return style;
}

}  // namespace

TMainForm::TMainForm() : rtl::Form("MainForm", kMainFormClass, MainFormStyle()) {
    ExitBtn = new rtl::Button(this, "ExitBtn", "Sair", {8, 376, 75, 25});
    ExitBtn->setFont(font().withBold().withColor(rtl::clRed));
    ExitBtn->onClick = [this] { ExitBtnClick(); };

    Panel1 = new rtl::Panel(this, "Panel1", {4, 4, 445, 365}, rtl::Bevel::Raised);
    Panel1->setColor(rtl::clBtnFace);
    // Panel1 must exist before these helpers run, because each places its group box on it.
    createSelectionGroup();
    createFactsGroup();
    createStatusGroup();

    Memo1 = new rtl::Memo(this, "Memo1", {453, 4, 247, 182});
    Memo1->setColor(RGB(249, 249, 249));
    Memo1->setFont(font().withPoints(10));
    createBatchPanel();

    // The helpers above assign these controls, so the handlers can only be attached after they
    // have run.
    AliasCombo->onChange = [this] { AliasComboChange(); };
    TableCombo->onChange = [this] { TableComboChange(); };
    ByDirectBtn->onClick = [this] { ByDirectBtnClick(); };
    VerifyBtn->onClick = [this] { VerifyBtnClick(); };
    RebuildBtn->onClick = [this] { RebuildBtnClick(); };

    onCreate = [this] { FormCreate(); };
    onDestroy = [this] { FormDestroy(); };
    onActivate = [this] { FormActivate(); };
    onClose = [this](rtl::CloseAction& action) { FormClose(action); };
}

void TMainForm::createSelectionGroup() {
    GroupBox1 = new rtl::GroupBox(Panel1, "GroupBox1", " Selecione o diretório e a tabela: ", {6, 3, 433, 89});
    GroupBox1->setColor(rtl::clBtnFace);
    new rtl::Label(GroupBox1, "Label1", "Alias:", 6, 15);
    new rtl::Label(GroupBox1, "Label2", "Nome da tabela:", 159, 15);
    new rtl::Label(GroupBox1, "Label3", "Localização da tabela:", 6, 63);
    AliasCombo = new rtl::ComboBox(GroupBox1, "AliasCombo", 6, 31, 145);
    TableCombo = new rtl::ComboBox(GroupBox1, "TableCombo", 159, 31, 145);
    TableLocEdit = new rtl::Edit(GroupBox1, "TableLocEdit", 118, 57, 303, true);
    TableLocEdit->setColor(GroupBox1->color());
    ByDirectBtn = new rtl::Button(GroupBox1, "ByDirectBtn", "Por diretório ", {316, 27, 105, 25});
}

void TMainForm::createFactsGroup() {
    GroupBox2 = new rtl::GroupBox(Panel1, "GroupBox2", " Informações e Ações ", {6, 99, 433, 109});
    GroupBox2->setColor(rtl::clBtnFace);
    // Both columns share these rows. Row i gets caption Label(4+i) on the left and Label(9+i) on
    // the right; for example, i=2 gives Label6 "Indices:" and Label11 "Pág. de código:". The value
    // labels start at 76 and 246, beside their captions.
    const int tops[] = {20, 36, 52, 68, 84};
    const char* leftCaptions[] = {"Campos:", "Tam. registro:", "Indices:", "Validações:", "Referencias:"};
    const char* leftValues[] = {"FieldsLB", "RecSizeLB", "IndexLB", "ValidLB", "RefLB"};
    const char* rightCaptions[] = {"Versão Reestrut..:", "Senhas Aux.:", "Pág. de código:", "Tam. bloco:",
                                   "Nível da tabela:"};
    const char* rightValues[] = {"RestructLB", "AuxPassLB", "CodePageLB", "BlockSizeLB", "TabLvlLB"};
    // These hold the addresses of the form's fields, so that *leftLabels[i] = ... stores each new
    // label in FieldsLB, RecSizeLB and so on.
    rtl::Label** leftLabels[] = {&FieldsLB, &RecSizeLB, &IndexLB, &ValidLB, &RefLB};
    rtl::Label** rightLabels[] = {&RestructLB, &AuxPassLB, &CodePageLB, &BlockSizeLB, &TabLvlLB};
    const rtl::Font valueFont = font().withColor(rtl::clNavy);
    for (int i = 0; i < 5; ++i) {
        new rtl::Label(GroupBox2, "Label" + std::to_string(4 + i), leftCaptions[i], 71, tops[i],
                       rtl::Alignment::Right);
        *leftLabels[i] = new rtl::Label(GroupBox2, leftValues[i], "0", 76, tops[i]);
        (*leftLabels[i])->setFont(valueFont);
        new rtl::Label(GroupBox2, "Label" + std::to_string(9 + i), rightCaptions[i], 240, tops[i],
                       rtl::Alignment::Right);
        *rightLabels[i] = new rtl::Label(GroupBox2, rightValues[i], "0", 246, tops[i]);
        (*rightLabels[i])->setFont(valueFont);
    }
    VerifyBtn = new rtl::Button(GroupBox2, "VerifyBtn", "Verificar", {342, 20, 78, 25});
    // Both buttons start disabled. SetTablePath enables them once a table path is set, unless a
    // batch run is under way.
    VerifyBtn->setEnabled(false);
    RebuildBtn = new rtl::Button(GroupBox2, "RebuildBtn", "Reconstruir", {342, 60, 78, 25});
    RebuildBtn->setEnabled(false);
}

void TMainForm::createStatusGroup() {
    GroupBox3 = new rtl::GroupBox(Panel1, "GroupBox3", " Status: ", {6, 211, 433, 149});
    GroupBox3->setColor(rtl::clBtnFace);
    const int tops[] = {20, 44, 68, 92};
    // Differs from the caption tops only in the first row (19 against 20).
    const int barTops[] = {19, 44, 68, 92};
    const char* captions[] = {"Cabeçalho:", "Índices:", "Dados:", "Reconstruir:"};
    const char* names[] = {"PBHeader", "PBIndexes", "PBData", "PBRebuild"};
    rtl::ProgressBar** bars[] = {&PBHeader, &PBIndexes, &PBData, &PBRebuild};
    for (int i = 0; i < 4; ++i) {
        // The captions are named Label14 to Label17, which continues after the facts group's
        // Label4 to Label13.
        new rtl::Label(GroupBox3, "Label" + std::to_string(14 + i), captions[i], 68, tops[i], rtl::Alignment::Right);
        *bars[i] = new rtl::ProgressBar(GroupBox3, names[i], {74, barTops[i], 346, 16});
    }
    new rtl::Label(GroupBox3, "Label18", "Mensagem:", 8, 116);
    MessageLB = new rtl::Label(GroupBox3, "MessageLB", "", {68, 116, 349, 13});
    MessageLB->setFont(font().withColor(rtl::clNavy));
}

void TMainForm::createBatchPanel() {
    pnl1 = new rtl::Panel(this, "pnl1", {453, 187, 248, 182}, rtl::Bevel::None);
    pnl1->setColor(rtl::clBtnFace);
    Gauge1 = new rtl::Gauge(pnl1, "Gauge1", {40, 8, 177, 145});
    lbl1 = new rtl::Label(pnl1, "lbl1", "", 69, 158);
    lbl1->setFont(font().withBold().withColor(rtl::clTeal));
}

void TMainForm::FormCreate() {
    // The session is started before the alias list is read, and FUtil is created only after both.
    engine::CheckStatus(engine::StartSession("Session1"));
    FillAliasList();
    FUtil = new TBDEUtil();
}

void TMainForm::FormDestroy() {
    // FUtil is cleared before the object is deleted, so the field never points at an object that
    // is being destroyed.
    TBDEUtil* util = FUtil;
    FUtil = nullptr;
    delete util;
}

void TMainForm::FormActivate() {
    // Cleared first, so that a window that has since gone is not restarted on close.
    SiblingWasRunning = false;
    if (SiblingWindowExists()) {
        SiblingWasRunning = true;
        try {
            WriteSiblingMarker();
            // A write that works clears the flag, so a later failure is reported again.
            markerFailureReported_ = false;
        } catch (const rtl::EInOutError&) {
            // Returning here, like the throw below, skips the batch run for this activation: the
            // run only starts once the marker has been written or no synchroniser was found.
            if (markerFailureReported_) return;
            markerFailureReported_ = true;
            throw;
        }
    }
    // Once: the boxes of the run itself reactivate the window.
    if (batchStarted_) return;
    // Set before the run starts, so the activations that the run's own boxes cause return just
    // above.
    batchStarted_ = true;
    RunTableCheck(true, true, true);
}

void TMainForm::runUnattended() {
    try {
        show();
        // FormActivate is called here only when show() did not already start the run. Any
        // exception goes to the application's handler instead of leaving this method.
        if (!batchStarted_) FormActivate();
    } catch (...) {
        rtl::HandleException(this);
    }
}

void TMainForm::FormClose(rtl::CloseAction&) {
    // The run stops after the table in hand; the restart waits for it.
    if (batchRunning_) {
        // Only the flag is set, and the close action is left as it was given.
        closedDuringRun_ = true;
        return;
    }
    // The synchroniser is not started when its window was absent at the last activation.
    if (SiblingWasRunning) RestartSibling();
}

void TMainForm::ExitBtnClick() { close(); }

}  // namespace app
