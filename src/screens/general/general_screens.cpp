/*
 * Moves values between the model and the three general definition screens. Fill functions write
 * model values into the fields through display masks, and store functions parse the fields back.
 * StoreAndValidateModel gathers and checks the configuration first, and stores the workload, LPAR
 * and specialty pages only when that passes. The count boxes resize the tables through
 * applyWorkloadCountBox and applyLparCountBox, which store the visible page before the table
 * changes and refill it afterwards. loadUnfilledScreens and StoreAndValidateModel put
 * Model.changed back to its value at entry, so moving data alone is not taken as an edit.
 */
#include "screens/general/general_screens.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include "model/count_sync.h"
#include "model/gathering.h"
#include "model/pages.h"
#include "model/row_ops.h"
#include "screens/general/workload_page.h"
#include "screens/specialty/specialty_screens.h"
#include "shell/field_conventions.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"

namespace quellsim {

namespace {

template <class Screen> Screen* screen(AppContext& app) {
    // Gives null when there is no screen registry.
    return app.screens ? app.screens->get<Screen>() : nullptr;
}

std::string text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// A screen that was never filled holds no edits: it is first filled from the model, as
// start-up leaves it, so that gathering or syncing it keeps the model's values.
void loadUnfilledScreens(AppContext& app) {
    if (!app.screens)
        return;
    // Filling sets field texts, and on the LPAR page every textChanged marks the model changed, so
    // the flag is saved here and restored below.
    const std::int16_t changed = app.model.changed;
    // A screen that has not been created counts as unfilled too.
    auto unfilled = [&](DefinitionScreen* s) { return !s || !s->filled(); };
    const bool configuration = unfilled(app.screens->find<Screen1s>());
    const bool workloads = unfilled(app.screens->find<Screen2s>());
    const bool lpars = unfilled(app.screens->find<Screen3s>());
    if (configuration)
        FillConfigurationScreen(app);
    if (workloads)
        FillWorkloadScreenPage(app, 1);
    if (lpars)
        FillLparScreenPage(app, 1);
    app.model.changed = changed;
}

} // namespace

void FillConfigurationScreen(AppContext& app) {
    auto* s1 = screen<Screen1s>(app);
    if (!s1)
        return;
    const Model& m = app.model;
    const QString file = qtext(m.fileName);
    s1->setWindowTitle("Configuration Screen (1 of 3)  Config Filename = " + file);
    // s1 was found, so the registry exists for these two lookups.
    screen<Screen2s>(app)->setWindowTitle("Workloads Screen (2 of 3)  Config Filename = " + file);
    screen<Screen3s>(app)->setWindowTitle("LPAR Screen (3 of 3)  Config Filename = " + file);
    setXetaCaptions(app);
    s1->markFilled();
    const auto& c = m.configuration;
    s1->titleField()->setText(qtext(c.title.trimmed()));
    s1->totime()->setText(masked(c.totalRunTime, "######"));
    s1->interval()->setText(maskedExact(c.timeInterval, "0.0000"));
    s1->repinterv()->setText(masked(c.secondsPerReport, "######"));
    s1->cpudescr()->setText(qtext(c.cpuDescription.trimmed()));
    s1->cpuspeed()->setText(masked(c.cpuSpeed, "###0.00"));
    s1->numcpus()->setEditText(masked(c.cpuCount, "#####0"));
    s1->pgresp()->setText(masked(c.pagePackResponseTime, "#0.000"));
    s1->esresp()->setText(masked(c.eStorResponseTime, "0.000000"));
    s1->numwkl()->setEditText(masked(c.workloadCount, "#0"));
    s1->numlpars()->setEditText(masked(c.lparCount, "#0"));
}

void FillWorkloadScreenPage(AppContext& app, int first) {
    auto* s2 = screen<Screen2s>(app);
    if (!s2)
        return;
    auto fillRow = [&app](const Screen2s::Row& row, int n, const Workload& w) {
        showWorkloadColumns(row, n, w, w.pathLength);
        row.prty->setText(masked(w.priority, "##0"));
        row.pfrate->setText(masked(w.pageFaultRate, "###0"));
        row.dskrate->setText(masked(w.diskResponseTime, "##.###0"));
        row.erate->setText(masked(w.eStorRate, "####0"));
        // n is 1-based while the stored selection is 0-based, hence n - 1.
        const bool selected = n - 1 == app.rows.workload;
        for (QLineEdit* e : {row.wklname, row.prty, row.plnth, row.arriv, row.iorate, row.pfrate, row.dskrate,
                             row.erate, row.numterm, row.type})
            FieldConventions::of(e)->setRowSelected(selected);
    };
    auto showRow = [](const Screen2s::Row& row, bool shown) {
        showWorkloadRow({row.del, row.rep, row.sel, row.wklnum, row.wklname, row.prty, row.plnth, row.mult,
                         row.arriv, row.iorate, row.pfrate, row.dskrate, row.erate, row.numterm, row.type},
                        shown);
    };
    fillWorkloadPage(*s2, app.model, first, fillRow, showRow);
}

void StoreWorkloadScreenPage(AppContext& app) {
    auto* s2 = screen<Screen2s>(app);
    if (!s2)
        return;
    storeWorkloadPage(*s2, app.model, [](const Screen2s::Row& row, Workload& w) {
        w.name = text(row.wklname);
        w.priority = valInt16(row.prty->text());
        w.pathLength = val(row.plnth->text());
        w.arrivalRate = val(row.arriv->text());
        w.ioRate = val(row.iorate->text());
        w.pageFaultRate = val(row.pfrate->text());
        w.diskResponseTime = val(row.dskrate->text());
        w.eStorRate = val(row.erate->text());
        w.userCount = toSingle(val(row.numterm->text()));
        // The simulated user count is reset to the entered count on every store.
        w.simulatedUserCount = w.userCount;
        // Only the first character is kept. An empty field becomes one blank, and a lower-case b,
        // m or s becomes upper case, so a typed "b" is still taken as batch. Other characters are
        // kept as typed.
        std::string type(firstCharacters(text(row.type), 1));
        if (type.empty())
            type = " ";
        if (type == "b" || type == "m" || type == "s")
            type[0] = static_cast<char>(type[0] - 'a' + 'A');
        w.transactionType = type;
    });
}

void FillLparScreenPage(AppContext& app, int first) {
    auto* s3 = screen<Screen3s>(app);
    if (!s3)
        return;
    s3->markFilled();
    auto& cfg = app.model.configuration;
    s3->lpohper()->setText(masked(cfg.lparOverhead, "##0"));
    // The model's row count itself is clamped to 1..kMaxLpars before showing, so 0 becomes 1.
    cfg.lparRows = std::clamp<std::int16_t>(cfg.lparRows, 1, kMaxLpars);
    s3->showLpars(app.model.lpars, cfg.lparRows, first);
}

void StoreLparScreenPage(AppContext& app) {
    auto* s3 = screen<Screen3s>(app);
    if (!s3)
        return;
    // Logical CPs are capped at the CP count the user has entered, which the model takes only
    // when it is gathered.
    const int cpuCount = enteredCpuCount(app).count;
    s3->storeLpars(app.model.configuration.lparOverhead, app.model.lpars, cpuCount);
}

void StoreAndValidateModel(AppContext& app) {
    const std::int16_t changed = app.model.changed;
    // Reset first so that an earlier failure does not stay reported after a pass that succeeds.
    app.run.statusCode = 0;
    loadUnfilledScreens(app);
    auto* s1 = screen<Screen1s>(app);
    if (!s1)
        return;
    ConfigurationTexts texts;
    texts.title = text(s1->titleField());
    texts.totalRunTime = text(s1->totime());
    texts.timeInterval = text(s1->interval());
    texts.secondsPerReport = text(s1->repinterv());
    texts.cpuDescription = text(s1->cpudescr());
    texts.cpuSpeed = text(s1->cpuspeed());
    texts.cpuCount = s1->numcpus()->currentText().toStdString();
    texts.pagePackResponseTime = text(s1->pgresp());
    texts.eStorResponseTime = text(s1->esresp());
    texts.workloadCount = s1->numwkl()->currentText().toStdString();
    texts.lparCount = s1->numlpars()->currentText().toStdString();
    // On success the model holds the gathered counts, which the selections are clamped to below.
    const GatherResult result = gatherConfiguration(app.model, texts);
    if (!result.ok()) {
        beep(app);
        // Inside the main window the child window is what gets maximised.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(s1->parentWidget())) {
            s1->show();
            sub->showMaximized();
        } else {
            s1->showMaximized();
        }
        if (app.port)
            app.port->message("SCREEN 1 ERROR", result.failure, MessageButtons::Ok);
        // 9 marks a failed check. The other pages are not stored and Model.changed goes back to
        // its value at entry.
        app.run.statusCode = 9;
        app.model.changed = changed;
        return;
    }
    const auto& cfg = app.model.configuration;
    // A count that the gather cut down is shown in its box as it was taken.
    if (result.workloadCountCapped)
        s1->numwkl()->setEditText(masked(cfg.workloadCount, "#0"));
    if (result.lparCountCapped)
        s1->numlpars()->setEditText(masked(cfg.lparCount, "#0"));
    // Selections are clamped to the new counts before the pages are stored.
    app.rows.workload = selectionInUse(app.rows.workload, cfg.workloadCount);
    app.rows.lpar = selectionInUse(app.rows.lpar, cfg.lparRows);
    StoreWorkloadScreenPage(app);
    StoreLparScreenPage(app);
    StoreSpecialtyScreens(app);
    app.model.changed = changed;
}

void applyWorkloadCountBox(AppContext& app) {
    auto* s1 = screen<Screen1s>(app);
    if (!s1)
        return;
    auto& m = app.model;
    const CountReading typed =
        readWorkloadCountBox(s1->numwkl()->currentText().toStdString(), m.workloadLimit);
    // The count in use typed again changes nothing, not even the text.
    if (typed.typed == m.configuration.workloadCount)
        return;
    if (typed.count == m.configuration.workloadCount) {
        // A number beyond the limits that comes down to the count in use only shows as it.
        if (typed.clamped)
            s1->numwkl()->setEditText(masked(typed.count, "#0"));
        return;
    }
    auto* s2 = screen<Screen2s>(app);
    // What was typed on the workload page reaches the model before rows are copied or refilled.
    StoreWorkloadScreenPage(app);
    // This runs only once the page has been stored, so rows copied to grow the table carry the
    // latest edits.
    const WorkloadCountChange change = applyWorkloadCount(m, typed.count);
    if (change.firstPageOnly) {
        // The page's first row is renumbered 1 and Next is hidden before the refill below reads
        // firstShown().
        s2->row(0).wklnum->setText("1");
        s2->nextButton()->hide();
    }
    s1->numwkl()->setEditText(masked(change.count, "#0"));
    app.rows.workload = selectionInUse(app.rows.workload, change.count);
    FillWorkloadScreenPage(app, s2->firstShown());
    FillSpecialtyWorkloadPages(app, s2->firstShown());
}

void applyLparCountBox(AppContext& app) {
    auto* s1 = screen<Screen1s>(app);
    if (!s1)
        return;
    auto& cfg = app.model.configuration;
    const CountReading typed = readLparCountBox(s1->numlpars()->currentText().toStdString());
    // A count beyond 0 to 60, or no number at all, shows as the count taken.
    if (typed.clamped || typed.count == 0)
        s1->numlpars()->setEditText(QString::number(typed.count));
    // previousLparRows is recorded on every call, even when nothing changes, and it is never below
    // 1.
    const std::int16_t previous = std::max<std::int16_t>(cfg.lparRows, 1);
    cfg.previousLparRows = previous;
    // The typed count is turned into a number of table rows, which is what the table and the page
    // use.
    const std::int16_t rows = lparRowsForCount(typed.count);
    if (rows == previous)
        return;
    auto* s3 = screen<Screen3s>(app);
    // Edits typed on the LPAR page reach the model before its last row is copied.
    StoreLparScreenPage(app);
    // Only growth copies rows. Shrinking just lowers lparRows and leaves the rows beyond it in the
    // table.
    if (rows > previous)
        growLparTable(app.model.lpars, previous, rows);
    cfg.lparRows = rows;
    app.rows.lpar = selectionInUse(app.rows.lpar, rows);
    // The person keeps the page they were on; one the table no longer reaches gives way to its
    // last page.
    FillLparScreenPage(app, s3->firstShown());
}

void showLparCountBox(AppContext& app, int count) {
    if (auto* s1 = screen<Screen1s>(app))
        s1->numlpars()->setEditText(masked(count, "#0"));
}

CountReading enteredCpuCount(AppContext& app) {
    auto* s1 = app.screens ? app.screens->find<Screen1s>() : nullptr;
    if (!s1 || !s1->filled())
        return readCountBox(std::to_string(app.model.configuration.cpuCount), 1, kMaxCpus);
    return readCpuCountBox(s1->numcpus()->currentText().toStdString());
}

namespace {

// Row `row` of the loaded workload screen of a type, with the number its page starts at.
struct ShownWorkloadRow {
    int firstShown = 0;
    QLineEdit* plnth = nullptr;
};
ShownWorkloadRow shownWorkloadRow(AppContext& app, int type, int row) {
    if (!app.screens)
        return {};
    // A row outside the page yields no field, but firstShown is still returned.
    const bool inPage = row >= 0 && row < Screen2s::kRows;
    // Any type other than XETA or YOTA uses the general workload screen.
    if (type == kXetaType || type == kYotaType) {
        SpecialtyWorkloadScreen* s = type == kYotaType
                                         ? static_cast<SpecialtyWorkloadScreen*>(app.screens->find<Yworkl>())
                                         : app.screens->find<Xworkl>();
        if (!s)
            return {};
        return {s->firstShown(), inPage ? s->row(row).plnth : nullptr};
    }
    // find<> is used throughout, so a screen that is not loaded yields an empty result.
    Screen2s* s = app.screens->find<Screen2s>();
    if (!s)
        return {};
    return {s->firstShown(), inPage ? s->row(row).plnth : nullptr};
}

} // namespace

int workloadScreenFirstShown(AppContext& app, int type) {
    return shownWorkloadRow(app, type, 0).firstShown;
}

void showWorkloadPathLength(AppContext& app, int type, int row, const std::string& text) {
    if (QLineEdit* field = shownWorkloadRow(app, type, row).plnth)
        field->setText(QString::fromStdString(text));
}

void SyncModelCounts(AppContext& app) {
    // Screens are loaded first so the boxes read model values, then the general counts are
    // applied, then the specialty LPAR counts are synced.
    loadUnfilledScreens(app);
    applyWorkloadCountBox(app);
    applyLparCountBox(app);
    SyncSpecialtyLparCounts(app);
}

void applyExpandedTab(AppContext& app, bool on) {
    if (!app.screens)
        return;
    app.screens->get<Screen1s>()->setLabelTabStops(on);
    app.screens->get<Screen2s>()->setLabelTabStops(on);
    app.screens->get<Screen3s>()->setLabelTabStops(on);
    applySpecialtyExpandedTab(app, on);
}

} // namespace quellsim
