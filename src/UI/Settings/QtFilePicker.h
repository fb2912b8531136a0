#pragma once
#include "UI/Settings/FilePicker.h"

class QFileDialog;

/// The toolkit's own file dialog, run modally.
class QtFilePicker final : public FilePicker {
  public:
    std::optional<std::vector<std::string>> choose(const FilePickRequest& request) override;
    /// Sets `dialog` up for `request`, without showing it.
    static void prepare(QFileDialog& dialog, const FilePickRequest& request);
};
