#pragma once
#include <string>

#include "Base/Observable.h"

/// What the About window shows that is not fixed text: the version line, computed once.
class AboutModel {
  public:
    explicit AboutModel(std::string versionLine) : versionLine(std::move(versionLine)) {}
    Observable<std::string> versionLine;
};
