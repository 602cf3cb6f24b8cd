"""What the program comparisons share about interrupts."""
import signal
import subprocess


def interrupted_status(cmd, cwd):
    """The exit status of cmd after an interrupt that comes while it waits for Enter."""
    process = subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    seen = b""
    while b"Press <Enter>" not in seen:
        chunk = process.stdout.read1(4096)
        if not chunk:
            break
        seen += chunk
    process.send_signal(signal.SIGINT)
    try:
        process.wait(timeout=60)  # stdin stays open: its end would be an Enter of its own
    except subprocess.TimeoutExpired:
        process.kill()
        return "no end"
    finally:
        process.communicate()
    return process.returncode
