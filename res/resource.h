#pragma once
// Resource numbers. Numbers of different kinds are independent: string 102 and dialog 102 are
// different resources.

// Dialog templates
#define IDD_ABOUTBOX 100
#define IDD_DIARY 102
#define IDD_SPLASH 135

// Strings
#define IDS_ABOUTBOX 101
#define IDS_TIP_CALENDAR 102
#define IDS_TIP_BODY 103
#define IDS_TIP_SAVE 105
#define IDS_TIP_DELETE 106
#define IDS_TIP_CLEAR 108

// Icons and bitmap
#define IDR_MAINFRAME 128
#define IDI_DIARY 134
#define IDB_BANNER 149

// Controls
#define IDOK 1
#define IDCANCEL 2
#define IDC_SAVE 3
#define IDC_DELETE 5
#define IDC_CALENDAR 1000
#define IDC_BODY 1001
#define IDC_SIZE_LABEL 1002
#define IDC_COUNT_LABEL 1003
#define IDC_CLEAR 1004
#define IDC_STATIC (-1)

// System-menu commands; their low four bits are clear, as the window compares with them cleared.
#define IDM_ABOUTBOX 0x0010
#define IDM_SEARCH 0x0020
#define IDM_PRINT 0x0030
#define IDM_EXPORT 0x0040
#define IDM_SAME_DAY 0x0100
#define IDM_YEAR 0x0110
// The diary's lock (window menu); apart from the tool windows' numbers.
#define IDM_LOCK 0x0120
#define IDM_CHANGE_KEY 0x0130
