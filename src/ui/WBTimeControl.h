#pragma once

// The hour:minute time control (being written).
