-- Version stamps and row identities of every data row. The rows count as changed once, so a
-- first export to a partner carries them all. GUIDs are derived from the table and the id, so
-- the demo is the same on every build.
update cities set sf_version = 1;
update clients set sf_version = 1;
update products set sf_version = 1;
update employees set sf_version = 1;
update orders set sf_version = 1;
update order_lines set sf_version = 1;
update payments set sf_version = 1;
update journal set sf_version = 1;

update cities set sf_guid = printf('{%08X-%04X-4%03X-%04X-%012X}', (id * 2654435761 + 10) % 4294967296, (id * 48271 + 10 * 31) % 65536, (id * 69069 + 10) % 4096, 32768 + (id * 1103515245 + 10) % 16384, (id * 25214903917 + 10 * 7919) % 281474976710656);
update clients set sf_guid = printf('{%08X-%04X-4%03X-%04X-%012X}', (id * 2654435761 + 11) % 4294967296, (id * 48271 + 11 * 31) % 65536, (id * 69069 + 11) % 4096, 32768 + (id * 1103515245 + 11) % 16384, (id * 25214903917 + 11 * 7919) % 281474976710656);
update products set sf_guid = printf('{%08X-%04X-4%03X-%04X-%012X}', (id * 2654435761 + 12) % 4294967296, (id * 48271 + 12 * 31) % 65536, (id * 69069 + 12) % 4096, 32768 + (id * 1103515245 + 12) % 16384, (id * 25214903917 + 12 * 7919) % 281474976710656);
update employees set sf_guid = printf('{%08X-%04X-4%03X-%04X-%012X}', (id * 2654435761 + 13) % 4294967296, (id * 48271 + 13 * 31) % 65536, (id * 69069 + 13) % 4096, 32768 + (id * 1103515245 + 13) % 16384, (id * 25214903917 + 13 * 7919) % 281474976710656);
update orders set sf_guid = printf('{%08X-%04X-4%03X-%04X-%012X}', (id * 2654435761 + 14) % 4294967296, (id * 48271 + 14 * 31) % 65536, (id * 69069 + 14) % 4096, 32768 + (id * 1103515245 + 14) % 16384, (id * 25214903917 + 14 * 7919) % 281474976710656);
update order_lines set sf_guid = printf('{%08X-%04X-4%03X-%04X-%012X}', (id * 2654435761 + 15) % 4294967296, (id * 48271 + 15 * 31) % 65536, (id * 69069 + 15) % 4096, 32768 + (id * 1103515245 + 15) % 16384, (id * 25214903917 + 15 * 7919) % 281474976710656);
update payments set sf_guid = printf('{%08X-%04X-4%03X-%04X-%012X}', (id * 2654435761 + 16) % 4294967296, (id * 48271 + 16 * 31) % 65536, (id * 69069 + 16) % 4096, 32768 + (id * 1103515245 + 16) % 16384, (id * 25214903917 + 16 * 7919) % 281474976710656);
update journal set sf_guid = printf('{%08X-%04X-4%03X-%04X-%012X}', (id * 2654435761 + 17) % 4294967296, (id * 48271 + 17 * 31) % 65536, (id * 69069 + 17) % 4096, 32768 + (id * 1103515245 + 17) % 16384, (id * 25214903917 + 17 * 7919) % 281474976710656);
