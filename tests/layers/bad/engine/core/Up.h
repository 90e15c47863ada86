#pragma once
#include "game/level/GameManager.h"
