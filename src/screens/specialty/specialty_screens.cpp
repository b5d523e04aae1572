#include "screens/specialty/specialty_screens.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "model/count_sync.h"
#include "model/pages.h"
#include "model/specialty_config.h"
#include "screens/general/general_screens.h"
#include "screens/general/workload_page.h"
#include "shell/field_conventions.h"
#include "shell/screen_fit.h"
#include "shell/screen_registry.h"
#include "shell/screen_text.h"

namespace quellsim {

namespace {

const char* typeName(int type) {
    return type == kYotaType ? "YOTA" : "XETA";
}

QString caption(AppContext& app, int type, const char* screen) {
    return QString("%1 %2 Screen  Config Filename = ").arg(typeName(type), screen) +
           qtext(app.model.fileName);
}

// Hides a definition screen, inside the main window its child window: a hidden child window is
// neither shown nor reached by Ctrl+Tab, and only its menu item shows it again.
void hideDefinitionScreen(QWidget* screen) {
    if (!screen)
        return;
    auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
    QWidget* window = sub ? static_cast<QWidget*>(sub) : screen;
    if (window->isHidden())
        return;
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    const bool wasActive = area && area->activeSubWindow() == sub;
    const bool wasMaximized = sub && sub->isMaximized();
    // The area shows a maximised child again (in its normal state) when another child is
    // maximised, hidden or not; hidden in its normal state it stays hidden.
    if (wasMaximized)
        sub->setWindowState(sub->windowState() & ~Qt::WindowMaximized);
    window->hide();
    if (!wasActive || area->activeSubWindow() != sub)
        return;
    // The commands that act on the child window in front must not find the hidden one there.
    // The one in front now takes its place maximised, as the area does when the active child
    // changes while it is maximised.
    area->activateNextSubWindow();
    QMdiSubWindow* next = area->activeSubWindow();
    if (next == sub)
        area->setActiveSubWindow(nullptr);
    else if (next && wasMaximized)
        next->showMaximized();
}

// The screens of a type the model does not have are out of reach, whatever was shown of them
// before: their rows belong to no processor, and the LPAR screen's menu item refuses them.
void hideScreensOfType(AppContext& app, int type) {
    if (!app.screens)
        return;
    ScreenRegistry& r = *app.screens;
    if (type == kYotaType) {
        hideDefinitionScreen(r.find<Yconfig>());
        hideDefinitionScreen(r.find<Yworkl>());
        hideDefinitionScreen(r.find<Ylparscr>());
    } else {
        hideDefinitionScreen(r.find<Xconfig>());
        hideDefinitionScreen(r.find<Xworkl>());
        hideDefinitionScreen(r.find<Xlparscr>());
    }
}

} // namespace

SpecialtyConfigScreen* specialtyConfigScreen(AppContext& app, int type) {
    if (!app.screens)
        return nullptr;
    return type == kYotaType ? static_cast<SpecialtyConfigScreen*>(app.screens->get<Yconfig>())
                             : app.screens->get<Xconfig>();
}

SpecialtyWorkloadScreen* specialtyWorkloadScreen(AppContext& app, int type) {
    if (!app.screens)
        return nullptr;
    return type == kYotaType ? static_cast<SpecialtyWorkloadScreen*>(app.screens->get<Yworkl>())
                             : app.screens->get<Xworkl>();
}

SpecialtyLparScreen* specialtyLparScreen(AppContext& app, int type) {
    if (!app.screens)
        return nullptr;
    return type == kYotaType ? static_cast<SpecialtyLparScreen*>(app.screens->get<Ylparscr>())
                             : app.screens->get<Xlparscr>();
}

void FillSpecialtyConfigurationScreen(AppContext& app, int type) {
    SpecialtyConfigScreen* s = specialtyConfigScreen(app, type);
    if (!s)
        return;
    s->markFilled();
    SpecialtyConfiguration& cfg = specialtyConfiguration(app.model, type);
    // Choosing a button runs its click rule, which also writes the model's flag back.
    const bool available = cfg.available == 1;
    s->availability()->choose(available);
    s->setDependentsEnabled(available);
    if (!available) {
        applyUnavailableDefaults(cfg, type);
        hideScreensOfType(app, type);
    }
    s->cpudescr()->setText(qtext(cfg.cpuDescription.str()));
    s->cpuspeed()->setText(masked(cfg.cpuSpeed, "####.00"));
    s->setCountText(s->numcpus(), QString::number(cfg.cpuCount));
    s->setCountText(s->numlpars(), masked(cfg.lparCount, "#0"));
    if (type == kXetaType) {
        const bool honor = cfg.honorPriority == 1;
        s->crossover()->choose(cfg.crossover == 1);
        s->honorPriority()->choose(honor);
    }
    FillSpecialtyWorkloadScreenPage(app, type, 1);
    FillSpecialtyLparScreenPage(app, type, 1);
}

void FillSpecialtyWorkloadScreenPage(AppContext& app, int type, int first) {
    SpecialtyWorkloadScreen* s = specialtyWorkloadScreen(app, type);
    if (!s)
        return;
    auto fillRow = [type](const SpecialtyWorkloadScreen::Row& row, int n, const Workload& w) {
        showWorkloadColumns(row, n, w, type == kYotaType ? w.yotaPathLength : w.xetaPathLength);
    };
    auto showRow = [](const SpecialtyWorkloadScreen::Row& row, bool shown) {
        showWorkloadRow({row.wklnum, row.wklname, row.plnth, row.arriv, row.iorate, row.numterm, row.type},
                        shown);
    };
    fillWorkloadPage(*s, app.model, first, fillRow, showRow);
}

void FillSpecialtyWorkloadPages(AppContext& app, int first) {
    FillXetaWorkloadScreenPage(app, first);
    FillYotaWorkloadScreenPage(app, first);
}

void StoreSpecialtyWorkloadScreenPage(AppContext& app, int type) {
    SpecialtyWorkloadScreen* s = specialtyWorkloadScreen(app, type);
    if (!s)
        return;
    storeWorkloadPage(*s, app.model, [type](const SpecialtyWorkloadScreen::Row& row, Workload& w) {
        (type == kYotaType ? w.yotaPathLength : w.xetaPathLength) = val(row.plnth->text());
    });
}

void FillSpecialtyLparScreenPage(AppContext& app, int type, int first) {
    SpecialtyLparScreen* s = specialtyLparScreen(app, type);
    if (!s)
        return;
    s->markFilled();
    SpecialtyConfiguration& cfg = specialtyConfiguration(app.model, type);
    const LparTable& table = lparTable(app.model, type);
    s->lpohper()->setText(masked(cfg.lparOverhead, "##0"));
    cfg.lparRows = std::clamp<std::int16_t>(cfg.lparRows, 1, kMaxLpars);
    // A page beyond the rows in use (left behind by a shrink) shows the table's last page.
    s->showLpars(table, cfg.lparRows, first);
}

void StoreSpecialtyLparScreenPage(AppContext& app, int type) {
    SpecialtyLparScreen* s = specialtyLparScreen(app, type);
    if (!s)
        return;
    SpecialtyConfiguration& cfg = specialtyConfiguration(app.model, type);
    // A CP count below 1 (an empty count box gathered as 0) is no count to cap at: the run start
    // refuses it, and capping at it would wipe out every LPAR's logical CPs.
    const std::optional<int> cap = cfg.cpuCount >= 1 ? std::optional<int>(cfg.cpuCount) : std::nullopt;
    s->storeLpars(cfg.lparOverhead, lparTable(app.model, type), cap);
}

void StoreSpecialtyScreens(AppContext& app) {
    if (!app.screens)
        return;
    const std::int16_t changed = app.model.changed;
    for (int type : {kXetaType, kYotaType}) {
        // A screen that was never filled holds no edits: it shows the model first, as start-up
        // leaves it, so that gathering it keeps the model's values.
        SpecialtyConfigScreen* existing =
            type == kYotaType ? static_cast<SpecialtyConfigScreen*>(app.screens->find<Yconfig>())
                              : app.screens->find<Xconfig>();
        if (!existing || !existing->filled())
            FillSpecialtyConfigurationScreen(app, type);
        SpecialtyWorkloadScreen* workloads = specialtyWorkloadScreen(app, type);
        if (!workloads->filled())
            FillSpecialtyWorkloadScreenPage(app, type, 1);
        SpecialtyLparScreen* lpars = specialtyLparScreen(app, type);
        if (!lpars->filled())
            FillSpecialtyLparScreenPage(app, type, 1);

        SpecialtyConfigScreen* s = specialtyConfigScreen(app, type);
        SpecialtyConfigurationTexts texts;
        texts.cpuDescription = s->cpudescr()->text().left(18).toStdString();
        texts.cpuSpeed = s->cpuspeed()->text().toStdString();
        texts.cpuCount = s->numcpus()->currentText().toStdString();
        texts.lparCount = s->numlpars()->currentText().toStdString();
        texts.available = s->availability()->yesChosen();
        if (type == kXetaType) {
            texts.crossover = s->crossover()->yesChosen();
            texts.honorPriority = s->honorPriority()->yesChosen();
        }
        gatherSpecialtyConfiguration(specialtyConfiguration(app.model, type), texts, type);
        StoreSpecialtyWorkloadScreenPage(app, type);
        StoreSpecialtyLparScreenPage(app, type);
    }
    app.model.changed = changed;
}

void SyncSpecialtyLparCounts(AppContext& app) {
    if (!app.screens)
        return;
    for (int type : {kXetaType, kYotaType}) {
        SpecialtyConfigScreen* s = specialtyConfigScreen(app, type);
        if (!s->filled()) {
            const std::int16_t changed = app.model.changed;
            FillSpecialtyConfigurationScreen(app, type);
            app.model.changed = changed;
        }
        // Read as the box's own rule and the gathering read it, so the rows the gathering takes
        // are the rows grown here.
        const CountReading typed = readLparCountBox(s->numlpars()->currentText().toStdString());
        SpecialtyConfiguration& cfg = specialtyConfiguration(app.model, type);
        const LparCountChange change =
            applySpecialtyLparCount(lparTable(app.model, type), cfg.lparRows, typed);
        if (!change.changed)
            continue;
        if (change.capped)
            s->setCountText(s->numlpars(), "60");
        FillSpecialtyLparScreenPage(app, type, specialtyLparScreen(app, type)->firstShown());
    }
}

void setSpecialtyCaptions(AppContext& app, int type) {
    if (!app.screens)
        return;
    specialtyConfigScreen(app, type)->setWindowTitle(caption(app, type, "Configuration"));
    specialtyWorkloadScreen(app, type)->setWindowTitle(caption(app, type, "Workload"));
    specialtyLparScreen(app, type)->setWindowTitle(caption(app, type, "LPAR"));
}

void setXetaCaptions(AppContext& app) {
    setSpecialtyCaptions(app, kXetaType);
}

void applySpecialtyExpandedTab(AppContext& app, bool on) {
    if (!app.screens)
        return;
    specialtyConfigScreen(app, kXetaType)->setLabelTabStops(on);
    specialtyWorkloadScreen(app, kXetaType)->setLabelTabStops(on);
    specialtyLparScreen(app, kXetaType)->setLabelTabStops(on);
}

void showSpecialtyConfiguration(AppContext& app, int type) {
    SpecialtyConfigScreen* s = specialtyConfigScreen(app, type);
    if (!s)
        return;
    s->positionGridForMenu();
    s->setWindowTitle(caption(app, type, "Configuration"));
    showDefinitionScreen(s, true);
}

void showSpecialtyWorkloads(AppContext& app, int type) {
    if (!app.screens)
        return;
    SyncModelCounts(app);
    SpecialtyWorkloadScreen* s = specialtyWorkloadScreen(app, type);
    s->setWindowTitle(caption(app, type, "Workload"));
    showDefinitionScreen(s, true);
}

void showSpecialtyLpars(AppContext& app, int type) {
    if (!app.screens)
        return;
    if (specialtyConfiguration(app.model, type).available == 0) {
        const QString text =
            QString("%1 CPs must be defined before accessing the %1 LPAR Screen.").arg(typeName(type));
        if (app.port)
            app.port->message("Warning", text.toStdString(), MessageButtons::Ok);
        return;
    }
    SpecialtyLparScreen* s = specialtyLparScreen(app, type);
    s->setWindowTitle(caption(app, type, "LPAR"));
    showDefinitionScreen(s, true);
}

} // namespace quellsim
