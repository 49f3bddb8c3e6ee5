#pragma once
// The tests read listings through the generator's own material model.
#include "cam/MachiningModel.h"
