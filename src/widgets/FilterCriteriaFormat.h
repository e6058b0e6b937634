#pragma once
// The saved state of the filter builder (a server filter's Criteria): its tree of AND/OR groups
// and conditions. Written and read only by FilterCriteria.cpp; the stored server filter carries
// it as its opaque rest. Little-endian throughout.
//
// OFFSET  SIZE   CONTENT
// 0       4      magic, unsigned 32-bit 0x43464D47 (bytes 47 4D 46 43, "GMFC")
// 4       2      version, unsigned 16-bit, 1
// 6       ...    the root node, which is a group
//         end    nothing may follow the root node
//
// Node:
//   1     kind: 0 group, 1 condition
//   group:      1 operator (0 AND, 1 OR), 4 unsigned child count N, then N nodes
//   condition:  counted text field name, 1 operator (TFilterOperator), 1 value count V (0 to 2),
//               then V values
// Value:
//   1     tag: 0 null, 1 integer (8, signed), 2 float (8, IEEE double), 3 counted text,
//         4 date and time (8, IEEE double, days since 1899-12-30), 5 boolean (1, 0 or 1)
// Counted text: 4 unsigned byte length L, then L bytes of UTF-8.
//
// A reader checks every length and count against what is left before it allocates anything,
// nests groups at most MaxDepth deep, and refuses unknown kinds, operators and tags.

#include <QtGlobal>

namespace FilterCriteriaFormat {

constexpr quint32 Magic = 0x43464D47;
constexpr quint16 Version = 1;
constexpr int HeaderSize = 6;
constexpr int MaxDepth = 16;
constexpr int MaxValues = 2;
// The smallest node: a group's kind, operator and count.
constexpr int MinimumNodeSize = 6;

enum NodeKind : quint8 { GroupNode = 0, ConditionNode = 1 };
enum ValueTag : quint8 { NullValue = 0, IntegerValue = 1, FloatValue = 2, TextValue = 3, DateTimeValue = 4, BooleanValue = 5 };

}  // namespace FilterCriteriaFormat
