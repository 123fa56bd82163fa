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
#define IDS_RESTORING 111
#define IDS_RESTORE_FAILED 112
#define IDS_RESTORE_DONE 113
#define IDS_NO_PREVIOUS_VERSION 114
#define IDS_REASON_NO_PACKAGE 120
#define IDS_REASON_SERVER_STATUS 121
#define IDS_REASON_NOT_A_PACKAGE 122
#define IDS_REASON_WRONG_KEY 123
#define IDS_REASON_OLDER_RELEASE 124
#define IDS_REASON_DAMAGED_PACKAGE 125
#define IDS_REASON_FILE_IN_USE 126
#define IDS_REASON_ACCESS_DENIED 127
#define IDS_REASON_DISK_FULL 128
#define IDS_REASON_WRITE_FAILED 129
#define IDS_REASON_NO_BACKUP 130
#define IDS_REASON_CERTIFICATE 131
#define IDS_REASON_REDIRECT_REFUSED 132
#define IDS_REASON_DIGEST_MISMATCH 133
#define IDS_REASON_OTHER 134
#define IDS_TRANSFER_AMOUNT 211
#define IDS_TRANSFER_PERCENT 212
#define IDS_TRANSFER_RATE 213
#endif
