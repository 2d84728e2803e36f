// TryerDelegate: the approver of an activity's start or stop and the tryer of an Attempt<>; true
// approves. Depends on Callback.
#pragma once

#include "corekit/patterns/Callback.h"

using TryerDelegate = Callback<bool()>;
