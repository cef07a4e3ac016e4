#pragma once

// The duplicates engine (being written).
