#pragma once
#include "UI/Settings/FilePicker.h"

/// The toolkit's own file dialog, run modally.
class QtFilePicker final : public FilePicker {
  public:
    std::optional<std::vector<std::string>> choose(const FilePickRequest& request) override;
};
