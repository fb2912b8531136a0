// The controller's header stands on its own includes.
#include "UI/Bar/Coordinator/BarController.h"
