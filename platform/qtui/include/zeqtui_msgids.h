// Message numbers of the dialog layer. Each is shown as "QTUI-nnnn: text";
// the texts are in text/us/zeqtui.txt, compiled into the library.
#pragma once

namespace zeqtui::msg {

// Resource sets and their files.
inline constexpr int kPrefixUnknown = 1001;  // %1 prefix
inline constexpr int kJsonSyntax = 1002;  // %1 file:line:column, %2 parser's reason
inline constexpr int kFileShape = 1003;  // %1 file and place, %2 what is wrong
inline constexpr int kTsvField = 1004;  // %1 file:line, %2 what is wrong
inline constexpr int kDuplicateResource = 1005;  // %1 file and place, %2 kind, %3 id

// Templates.
inline constexpr int kUnknownKind = 1101;  // %1 place, %2 kind
inline constexpr int kUnknownNote = 1102;  // %1 place, %2 note
inline constexpr int kDuplicateControl = 1103;  // %1 template, %2 id
inline constexpr int kControlUnplaced = 1104;  // %1 template, %2 control
inline constexpr int kControlPlacedTwice = 1105;  // %1 template, %2 control
inline constexpr int kLayoutUnknownControl = 1106;  // %1 template, %2 reference
inline constexpr int kBadLayoutNode = 1107;  // %1 template, %2 what is wrong
inline constexpr int kGroupNotGroupBox = 1108;  // %1 template, %2 control

// Lookups.
inline constexpr int kTemplateMissing = 1201;  // %1 id, %2 prefixes
inline constexpr int kMenuMissing = 1202;  // %1 id, %2 prefixes
inline constexpr int kAcceleratorsMissing = 1203;  // %1 id, %2 prefixes
inline constexpr int kStringMissing = 1204;  // %1 id, %2 prefixes
inline constexpr int kBitmapMissing = 1205;  // %1 id, %2 prefixes
inline constexpr int kControlMissing = 1206;  // %1 id, %2 template
inline constexpr int kControlKind = 1207;  // %1 id, %2 template, %3 its class, %4 class asked for
inline constexpr int kNotPopup = 1208;  // %1 template
inline constexpr int kNotChild = 1209;  // %1 template
inline constexpr int kIdInUse = 1210;  // %1 id, %2 template
inline constexpr int kBitmapFile = 1211;  // %1 file
inline constexpr int kIconMissing = 1212;  // %1 id, %2 prefixes

// Help, control sites and pictures.
inline constexpr int kNoHelp = 1301;  // %1 context
inline constexpr int kSiteThread = 1302;  // %1 method
inline constexpr int kUnknownPictogram = 1303;  // %1 place, %2 name
inline constexpr int kUnknownColour = 1304;  // %1 place, %2 name

// Data exchange (shown to the user in a message box).
inline constexpr int kEnterInteger = 2001;
inline constexpr int kIntegerRange = 2002;  // %1 minimum, %2 maximum
inline constexpr int kTooManyChars = 2003;  // %1 maximum

}  // namespace zeqtui::msg
