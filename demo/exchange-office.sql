-- Makes a copy of the demo database the central office of the exchange: the installation whose
-- identity is recipient 2 of the demo and which sends the reference books to the branch
-- (recipient 1). Build it beside the demo and open it in place:
--
--   gmd-demo build office.sqlite tables.sql metadata.sql data.sql journal.sql stamps.sql exchange-office.sql
--   gmd.ini, section [GDII]: DatabaseFile=/path/to/office.sqlite
--
-- The script "ExportFor(1)" then writes the packet "{6B1C3F0A-...}.1.txp" into the office's
-- outbox; carried into the branch's inbox, "ImportAll" applies it there.
update tavro_objects set sf_guid = '{3E7A9C12-5B4D-4F60-8A2E-1C9D7B5E4F30}' where obj_name = 'tavro_object';
