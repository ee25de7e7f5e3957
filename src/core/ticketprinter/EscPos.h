#pragma once

#include <QByteArray>
#include <QStringView>

// The few ESC/POS commands a test ticket, a drawer pulse and a status
// request need. Every printer of the suite's list speaks at least these.
namespace EscPos {

// Code page PC858 (ESC t 19): PC850, which holds every Spanish, Catalan,
// Basque and Galician letter, with the euro sign at 0xD5.
inline constexpr int kCodePage = 19;
inline constexpr char kCodePageName[] = "PC858";

QByteArray initialise();     // ESC @
QByteArray selectCodePage(); // ESC t 19
// One line of text in PC858, LF-ended. Characters the code page lacks, and
// control characters (a stored description must never carry a command),
// print as '?'.
QByteArray line(QStringView text);
QByteArray encode(QStringView text);
// The logo stored in the printer (FS p 1 0), as the suite prints it.
QByteArray storedLogo();
// Feed past the cutter and cut, leaving a hinge (ESC d 4, GS V 1).
QByteArray feedAndCut();
// The drawer kick on pin 2: 50 ms on, 500 ms off (ESC p 0 25 250).
QByteArray drawerPulse();
// The real-time status request DLE EOT n, n from 1 to 4.
QByteArray statusRequest(int n);

} // namespace EscPos
