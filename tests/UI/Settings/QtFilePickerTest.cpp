#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include "UI/Settings/QtFilePicker.h"

// Helpers stay in this file's own namespace: the test programs are compiled in batches of files.
namespace QtFilePickerTestFile {

/// The dialog's view the person sees, once it lists `rows` entries of its folder.
QAbstractItemView* shownView(QFileDialog& dialog, int rows) {
    for (auto* view : dialog.findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || (view->objectName() != "listView" && view->objectName() != "treeView"))
            continue;
        if (QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) == rows; }, 20000))
            return view;
    }
    return nullptr;
}

// "Add Folder…" takes several folders at once: a click and a Ctrl+click pick two.
TEST(QtFilePicker, PicksSeveralFoldersWhenAskedFor) {
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    QDir(top.path()).mkpath("Alpha");
    QDir(top.path()).mkpath("Beta");
    struct Row {
        const char* name;
        bool multiple;
        QStringList want;
    };
    const Row rows[] = {
        {"several allowed", true, {top.filePath("Alpha"), top.filePath("Beta")}},
        {"one allowed", false, {top.filePath("Beta")}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        FilePickRequest request;
        request.chooseFiles = false;
        request.chooseFolders = true;
        request.multiple = r.multiple;
        request.startFolder = top.path().toStdString();
        QFileDialog dialog;
        QtFilePicker::prepare(dialog, request);
        dialog.show();
        QAbstractItemView* view = shownView(dialog, 2);
        ASSERT_NE(view, nullptr);
        view->model()->sort(0);
        const QModelIndex alpha = view->model()->index(0, 0, view->rootIndex());
        const QModelIndex beta = view->model()->index(1, 0, view->rootIndex());
        ASSERT_EQ(alpha.data().toString(), "Alpha");
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(alpha).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view->visualRect(beta).center());
        QStringList got = dialog.selectedFiles();
        got.sort();
        EXPECT_EQ(got, r.want);
    }
}

} // namespace QtFilePickerTestFile
