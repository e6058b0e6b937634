#pragma once
// The rowset XML form in which the script class TSQL saves and loads data sets: a schema of
// typed columns followed by one element per row whose attributes are the values; a null value
// is an absent attribute. Reading is strict: a malformed file or value raises EReadError naming it.
//
//   <xml xmlns:s=SCHEMA xmlns:dt=DATATYPES xmlns:rs=ROWSET xmlns:z='#RowsetSchema'>
//     <s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>
//       <s:AttributeType name='id' rs:number='1'><s:datatype dt:type='int' dt:maxLength='4'/></s:AttributeType>
//       ... <s:extends type='rs:rowbase'/></s:ElementType></s:Schema>
//     <rs:data><z:row id='1' .../></rs:data>
//   </xml>

#include <QString>

namespace RowsetXml {
inline const char* const SchemaNamespace = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
inline const char* const DataTypeNamespace = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
inline const char* const RowsetNamespace = "urn:schemas-microsoft-com:rowset";
inline const char* const RowNamespace = "#RowsetSchema";
}  // namespace RowsetXml
