#!/usr/bin/python3
# Validates skry --json documents against doc/skry.schema.json with Debian's python3-jsonschema
# (JSON Schema draft 2020-12), and checks that each document's top-level keys come in the
# schema's order and that the file is UTF-8.
#   validate-json.py SCHEMA DOCUMENT...   exit status 0 when every document is valid
import json
import sys

import jsonschema

schema_path, documents = sys.argv[1], sys.argv[2:]
with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
failed = False
for path in documents:
    with open(path, encoding="utf-8", errors="strict") as f:
        pairs = json.load(f, object_pairs_hook=lambda p: p)
    keys = [key for key, _ in pairs]
    if keys != schema["required"]:
        print(f"{path}: keys {keys}")
        failed = True
    with open(path, encoding="utf-8") as f:
        document = json.load(f)
    for error in sorted(validator.iter_errors(document), key=str)[:5]:
        print(f"{path}: {list(error.absolute_path)}: {error.message}")
        failed = True
sys.exit(1 if failed else 0)
