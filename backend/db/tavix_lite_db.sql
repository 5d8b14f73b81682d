CREATE TABLE IF NOT EXISTS TODO_PROJECT (
    todo_id INTEGER PRIMARY KEY AUTOINCREMENT,
    start_date TEXT,
    end_date TEXT,
    time_zone TEXT,
    last_mod_date TEXT,
    creation_date TEXT,
    status INTEGER DEFAULT 0,
    is_done INTEGER DEFAULT 0,
    note TEXT,
    format_string TEXT,
    is_deleted INTEGER DEFAULT 0,
    recurrence_id INTEGER DEFAULT -1,
    is_sample INTEGER DEFAULT 0
);
##
CREATE TABLE IF NOT EXISTS ALARM (
    alarm_id INTEGER PRIMARY KEY AUTOINCREMENT,
    todo_id INTEGER,
    last_mod_date TEXT,
    alarm_time TEXT,
    is_active INTEGER DEFAULT 1,
    snooze INTEGER DEFAULT 0,
    snooze_interval INTEGER DEFAULT 0,
    is_deleted INTEGER DEFAULT 0
);
##
CREATE TABLE IF NOT EXISTS BINARY (
    binary_id INTEGER PRIMARY KEY AUTOINCREMENT,
    todo_id INTEGER,
    last_mod_date TEXT,
    note TEXT,
    type INTEGER DEFAULT 0,
    size INTEGER DEFAULT 0,
    data BLOB,
    is_deleted INTEGER DEFAULT 0
);
##
CREATE TABLE IF NOT EXISTS FIELD (
    field_id INTEGER PRIMARY KEY AUTOINCREMENT,
    todo_id INTEGER,
    field_type_id INTEGER,
    last_mod_date TEXT,
    value TEXT,
    db_id TEXT,
    contact_id TEXT,
    is_deleted INTEGER DEFAULT 0
);
##
CREATE TABLE IF NOT EXISTS FIELD_TYPE (
    field_type_id INTEGER PRIMARY KEY AUTOINCREMENT,
    last_mod_date TEXT,
    name TEXT,
    is_deleted INTEGER DEFAULT 0
);
##
CREATE TABLE IF NOT EXISTS RECURRENCE (
    recurrence_id INTEGER PRIMARY KEY AUTOINCREMENT,
    sample_id INTEGER,
    last_mod_date TEXT,
    is_active INTEGER DEFAULT 1,
    repeats INTEGER DEFAULT 0,
    repeats_every INTEGER DEFAULT 1,
    repeats_on TEXT,
    range_start TEXT,
    range_end TEXT,
    instancing_date TEXT,
    is_deleted INTEGER DEFAULT 0
);
##
CREATE INDEX IF NOT EXISTS ALARM_todo_id ON ALARM (todo_id);
##
CREATE INDEX IF NOT EXISTS FIELD_todo_id ON FIELD (todo_id);
##
CREATE INDEX IF NOT EXISTS FIELD_contact_id ON FIELD (contact_id);
##
CREATE INDEX IF NOT EXISTS BINARY_todo_id ON BINARY (todo_id);
##
CREATE INDEX IF NOT EXISTS RECURRENCE_sample_id ON RECURRENCE (sample_id);
##
INSERT OR IGNORE INTO FIELD_TYPE (field_type_id, last_mod_date, name, is_deleted) VALUES (0, '2011-01-01 00:00:00.000', '<action>', 0);
##
INSERT OR IGNORE INTO FIELD_TYPE (field_type_id, last_mod_date, name, is_deleted) VALUES (1, '2011-01-01 00:00:00.000', '<contact>', 0);
##
INSERT OR IGNORE INTO FIELD_TYPE (field_type_id, last_mod_date, name, is_deleted) VALUES (2, '2011-01-01 00:00:00.000', '<when>', 0);
##
INSERT OR IGNORE INTO FIELD_TYPE (field_type_id, last_mod_date, name, is_deleted) VALUES (3, '2011-01-01 00:00:00.000', '<place>', 0);
##
