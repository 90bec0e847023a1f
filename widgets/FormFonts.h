// SPDX-License-Identifier: GPL-3.0-or-later
// The fonts the forms name, mapped to their metric twins where the desktop lacks them.
#pragma once

// Call once, after the application object exists and before any window is built.
void UseFormFonts();
