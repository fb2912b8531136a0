/*
 * Runs Qt's file dialog for a pick request and returns the chosen paths as plain strings. `choose`
 * builds a fresh dialog for each call, lets `prepare` translate the request into dialog settings,
 * and then blocks until the dialog closes. A request with an `allows` test also gets a proxy model
 * that hides the entries the test refuses.
 */
#include "UI/Settings/QtFilePicker.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace {

// Lets the dialog offer only what the request allows; folders stay open to browse into.
class PickerFilter final : public QSortFilterProxyModel {
  public:
    PickerFilter(std::function<bool(const std::string&)> allows, QString appExtension)
        : allows_(std::move(allows)), appExtension_(std::move(appExtension)) {}

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files || !allows_) return true;
        const QModelIndex index = files->index(row, 0, parent);
        const QString path = files->filePath(index);
        // With ".app", the folder /x/Tools passes at once so it can be entered, while /x/Foo.app
        // is a bundle to choose and goes on to `allows_`. With an empty extension every folder
        // passes.
        if (files->isDir(index) && (appExtension_.isEmpty() || !path.endsWith(appExtension_))) return true;
        return allows_(path.toStdString());
    }

  private:
    std::function<bool(const std::string&)> allows_;
    QString appExtension_;
};

} // namespace

void QtFilePicker::prepare(QFileDialog& dialog, const FilePickRequest& request) {
    // The proxy model and the inner views used below belong to Qt's own dialog; a native one would
    // ignore them.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.prompt));
    if (request.startFolder) dialog.setDirectory(QString::fromStdString(*request.startFolder));
    if (request.chooseFolders && !request.chooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        // The dialog picks one folder in this mode; its views take several when asked to.
        if (request.multiple)
            for (auto* view : dialog.findChildren<QAbstractItemView*>())
                if (view->objectName() == "listView" || view->objectName() == "treeView")
                    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else {
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    const QString extension = QString::fromStdString(request.appExtension);
    if (request.applicationsOnly) dialog.setNameFilter("Applications (*" + extension + ")");
    // The extension is passed even when `applicationsOnly` is off, so folders ending in it are
    // still put to `allows`.
    if (request.allows) dialog.setProxyModel(new PickerFilter(request.allows, extension));
}

std::optional<std::vector<std::string>> QtFilePicker::choose(const FilePickRequest& request) {
    QFileDialog dialog;
    prepare(dialog, request);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> paths;
    for (const QString& f : dialog.selectedFiles())
        paths.push_back(f.toStdString());
    return paths;
}
