#pragma once
// Every joint kind.
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Joint.h"
