// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the event list readable by assistive technology as a table of cells.
#pragma once

// Registers the accessibility factory for the event list; later calls do nothing.
void InstallEventListAccessibility();
