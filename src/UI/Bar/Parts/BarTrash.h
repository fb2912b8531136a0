#pragma once
#include <string>

class TrashWatch;

/// The Trash as the bars show it: where it is, its count as last taken, and a fresh count. The
/// content keeps it; the other parts read and ask through this.
class BarTrash {
  public:
    virtual std::string trashFolder() const = 0;
    /// The count the tail's icon shows.
    virtual const TrashWatch& trash() const = 0;
    /// Counts again now (or once the running count ends).
    virtual void lookAtTrash() = 0;

  protected:
    ~BarTrash() = default;
};
