"""Sealing and reading files with the openssl command line, as a user would get their text back without the
program. The password goes through the environment, never the command line."""
import os
import subprocess

# The program's own key form; a test of another form passes its own options.
OWN_FORM = ("-md", "md5")


def openssl_dec(path, password, options=OWN_FORM):
    """The plain bytes the openssl CLI gets from a sealed file, or None when it refuses."""
    env = dict(os.environ, QV_PASS=password)
    p = subprocess.run(["openssl", "enc", "-d", "-aes-256-cbc"] + list(options) + ["-pass", "env:QV_PASS", "-in", path],
                       capture_output=True, env=env)
    return p.stdout if p.returncode == 0 else None


def openssl_enc(plain, path, password, options=OWN_FORM):
    env = dict(os.environ, QV_PASS=password)
    subprocess.run(["openssl", "enc", "-aes-256-cbc"] + list(options) + ["-pass", "env:QV_PASS", "-out", path],
                   input=plain, check=True, capture_output=True, env=env)
