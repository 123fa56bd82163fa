// Windows platform code: the resource numbers of Update.exe, shared by the
// resource script and the dialog.
#pragma once

#define IDD_UPDATE 102
#define IDI_UPDATE 128
#define IDC_PROGRESS 1000
#define IDC_STATUS_TEXT 1001
#define IDC_STATUS_BAR 105

// The string table's numbers; the code takes the same numbers and texts from
// UiStringId (ui_strings.h), whose names these would clash with.
#ifdef RC_INVOKED
#define IDS_SOCKETS_FAILED 103
#define IDS_DOWNLOADING 105
#define IDS_INSTALLING 107
#define IDS_INSTALL_FAILED 109
#define IDS_INSTALL_DONE 110
#define IDS_TRANSFER_AMOUNT 211
#define IDS_TRANSFER_PERCENT 212
#define IDS_TRANSFER_RATE 213
#endif
