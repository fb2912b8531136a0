#pragma once
// A Settings window over the Settings world, and the small moves a person makes in it.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "SettingsWorld.h"
#include "UI/Settings/SettingsBlocks.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsWindowController.h"

namespace SettingsWorld {

struct Window {
    World& world;
    SettingsWindowController controller;

    explicit Window(World& w) : world(w), controller(w.model ? *w.model : w.makeModel(), w.loop) {}

    SettingsView& show(SettingsPane pane) {
        controller.show(pane);
        return *controller.hosting();
    }
    template <class T = QWidget> T* find(const QString& name) const {
        return controller.hosting()->findChild<T*>(name);
    }
    /// Clicks a button inside the widget called `owner` (a row), found by its own name.
    void clickIn(const QString& owner, const QString& button) {
        QWidget* row = find<QWidget>(owner);
        ASSERT_TRUE(row) << owner.toStdString();
        auto* b = row->findChild<QAbstractButton*>(button);
        ASSERT_TRUE(b) << button.toStdString();
        ASSERT_TRUE(b->isEnabled()) << owner.toStdString() << " " << button.toStdString();
        b->click();
        world.loop.runPending();
    }
    void click(const QString& name) {
        auto* b = find<QAbstractButton>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
        world.loop.runPending();
    }
};

} // namespace SettingsWorld
