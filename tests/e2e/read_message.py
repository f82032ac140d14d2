#!/usr/bin/python3
"""Reads a message as a mail reader does (Python's email package) and prints it as JSON: every
header as decoded, and each part with its type, file name, and text (a PDF read by pdftotext)."""
import email
import email.policy
import json
import subprocess
import sys
import tempfile


def main():
    with open(sys.argv[1], "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    parts = []
    for part in message.walk():
        if part.is_multipart():
            continue
        entry = {"type": part.get_content_type(), "filename": part.get_filename() or ""}
        if part.get_content_type() == "application/pdf":
            data = part.get_payload(decode=True)
            with tempfile.NamedTemporaryFile(suffix=".pdf") as pdf:
                pdf.write(data)
                pdf.flush()
                entry["text"] = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", pdf.name, "-"],
                                               capture_output=True, check=False).stdout.decode("utf-8", "replace")
            entry["bytes"] = len(data)
        else:
            entry["text"] = part.get_content().replace("\r\n", "\n")
        parts.append(entry)
    print(json.dumps({
        "defects": [str(d) for d in message.defects],
        "headers": [[name, str(value)] for name, value in message.items()],
        "parts": parts,
    }))


if __name__ == "__main__":
    main()
