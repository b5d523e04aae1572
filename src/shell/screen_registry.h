#pragma once
// One instance per screen, created on first use and kept until it is unloaded.
// Screens reach each other through this registry.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <typeindex>
#include <unordered_map>

#include "shell/screen_fit.h"

namespace quellsim {

struct AppContext;

class ScreenRegistry {
  public:
    ScreenRegistry(AppContext& app, QMdiArea* mdiArea) : app_(app), mdi_(mdiArea) {}
    // Screens refer to the shared context, which outlives the registry: none may outlive it.
    // Screens already gone (with the main window's child windows) are skipped.
    ~ScreenRegistry() {
        for (auto& [type, screen] : screens_)
            delete screen.data();
    }
    ScreenRegistry(const ScreenRegistry&) = delete;
    ScreenRegistry& operator=(const ScreenRegistry&) = delete;

    // The screen of type T, created on first use. T is built as T(AppContext&, QWidget* parent);
    // a T that declares `static constexpr bool kMdiChild = true` becomes a child window of the
    // main window's MDI area, hidden until the command that shows it (a child window added while
    // the area is not yet shown would otherwise appear with it, and Ctrl+Tab would reach it);
    // others are top-level windows.
    template <class T> T* get() {
        auto it = screens_.find(typeid(T));
        if (it != screens_.end() && it->second)
            return static_cast<T*>(it->second.data());
        T* screen = nullptr;
        if constexpr (requires { T::kMdiChild; }) {
            if (T::kMdiChild && mdi_) {
                screen = new T(app_, nullptr);
                QMdiSubWindow* sub = addDefinitionWindow(mdi_, screen);
                // Sized to its controls now, with the margin they keep at the top left: a
                // child first shown maximised restores to this size, not to a bare title bar.
                const QRect controls = screen->childrenRect();
                const int frame = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
                const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
                sub->resize(controls.right() + controls.left() + 2 * frame,
                            controls.bottom() + controls.top() + title + frame);
                sub->hide();
            }
        }
        if (!screen)
            screen = new T(app_, nullptr);
        screens_[typeid(T)] = screen;
        return screen;
    }

    // The screen of type T when it exists, else nullptr; never creates it.
    template <class T> T* find() const {
        auto it = screens_.find(typeid(T));
        return it != screens_.end() ? static_cast<T*>(it->second.data()) : nullptr;
    }

    // Unloads the screen of type T (its window is deleted; the next get() creates a new one).
    template <class T> void unload() {
        auto it = screens_.find(typeid(T));
        if (it == screens_.end() || !it->second)
            return;
        QWidget* w = it->second;
        screens_.erase(it);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->deleteLater();
        w->deleteLater();
    }

    AppContext& app() { return app_; }
    QMdiArea* mdiArea() const { return mdi_; }

    // The window of its own that the runs now started are started from and that stays open
    // beside them (RunsStartedFrom in shell/tool_window.h); null for the main window.
    QWidget* runWindow() const { return runWindow_.data(); }
    void setRunWindow(QWidget* window) { runWindow_ = window; }

  private:
    AppContext& app_;
    QMdiArea* mdi_;
    QPointer<QWidget> runWindow_;
    std::unordered_map<std::type_index, QPointer<QWidget>> screens_;
};

} // namespace quellsim
