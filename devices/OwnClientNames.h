// SPDX-License-Identifier: GPL-3.0-or-later
// The names this program's WinMM clients and ports go by through RtMidi (the JACK driver's client
// is JackBackend::ClientName).
#pragma once

#include <string>

namespace OwnClientNames {
// Peers see "DA ZIDA Vevuzav In:input" and "DA ZIDA Vevuzav Out:output".
inline const std::string In = "DA ZIDA Vevuzav In";
inline const std::string Out = "DA ZIDA Vevuzav Out";
inline const std::string List = "DA ZIDA Vevuzav list";
inline const std::string InPort = "input";
inline const std::string OutPort = "output";
}
