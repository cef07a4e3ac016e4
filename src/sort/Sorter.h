#pragma once

// The sort engine (being written).
