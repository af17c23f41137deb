"""A copy of a journal the program recorded, opened for building a larger one with SQL."""
import os
import shutil
import sqlite3


def open_copy(recorded, out):
    """Copies RECORDED to OUT (whatever was there gone, its log too) and opens the copy.

    Nobody else has the file: no log and no syncing while building; the builder sets the
    write-ahead log again at the end. Gives the connection and the recorded file's last session.
    """
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(out + suffix):
            os.remove(out + suffix)
    shutil.copyfile(recorded, out)
    db = sqlite3.connect(out, isolation_level=None)
    db.execute("PRAGMA journal_mode=DELETE")
    db.execute("PRAGMA journal_mode=OFF")
    db.execute("PRAGMA synchronous=OFF")
    db.execute("PRAGMA cache_size=-65536")
    return db, db.execute("SELECT max(id) FROM sessions").fetchone()[0]
