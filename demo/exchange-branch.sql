-- Makes a copy of the demo database the northern branch of the exchange: the installation whose
-- identity is recipient 1 of the demo, which receives the reference books from the office and
-- sends it its staff (recipient 2). Built and opened like exchange-office.sql:
--
--   gmd-demo build branch.sqlite tables.sql metadata.sql data.sql journal.sql stamps.sql exchange-branch.sql
--   gmd.ini, section [GDII]: DatabaseFile=/path/to/branch.sqlite
--
-- An installation opened on the demo's own data file takes a new identity at every start, so
-- its packets reach the branch from an unknown sender.
update tavro_objects set sf_guid = '{6B1C3F0A-2D4E-4B7A-9C1D-5E8F7A6B3C21}' where obj_name = 'tavro_object';
