#!/usr/bin/python3
"""The period dialog in a web browser, as the package ships it.

The package is unpacked into a temporary root; integracao-lumetra-tela.service
is started the way systemd starts it (its ExecStart, as its User, with its
EnvironmentFile, Environment and RuntimeDirectory) over the demo database,
with the certificate made by the package's own tela-certificado and the
password set by integracao-lumetra-tela-senha. Every connection goes to
127.0.0.1 only.

    tela_test.py BUILD WORK REFERENCE_EXPORT ARTIFACTS security|browser

security: no password, a wrong password and plain HTTP get nothing of the
dialog; no folder listing; the VNC port on loopback only; another local user
cannot open the display; no secret in the process list; every part runs as
the system user; an idle session ends.
browser: headless chromium signs in, types both dates, ticks the summary,
presses Gerar and confirms; the files and history rows are those of the same
export run in process; after the closing message a fresh dialog opens.
"""

import datetime
import filecmp
import glob
import http.client
import os
import pwd
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

NAME = "integracao-lumetra"
USER = NAME
PASSWORD = "Lum3tra!"
UNIT = f"lib/systemd/system/{NAME}-tela.service"
DIALOG_TITLE = "Console Integração Lumetra - Marivela - Período"

BUILD, WORK, REFERENCE_EXPORT, ARTIFACTS = sys.argv[1:5]
MODE = sys.argv[5]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def free_display():
    """A display number that no X server on this machine uses; the two
    modes, run side by side, look in ranges of their own."""
    first = {"security": 60, "browser": 130}[MODE]
    for number in range(first, first + 70):
        if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        if f"@/tmp/.X11-unix/X{number}" in subprocess.run(["ss", "-xl"], capture_output=True, text=True).stdout:
            continue
        return number
    raise RuntimeError(f"no free X display number from {first} on")


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs)


def unit_entries(path):
    """The unit's [Service] entries, KEY -> list of values, as systemd reads them."""
    entries, section = {}, None
    with open(path, encoding="utf-8") as unit:
        for line in unit:
            line = line.strip()
            if line.startswith("["):
                section = line
            elif section == "[Service]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entries.setdefault(key, []).append(value)
    return entries


def environment_file(path):
    values = {}
    with open(path, encoding="utf-8") as settings:
        for line in settings:
            line = line.strip()
            if line and not line.startswith("#") and "=" in line:
                key, value = line.split("=", 1)
                values[key] = value
    return values


class TelaService:
    """The unpacked package, its demo database and the running service."""

    def __init__(self, idle_timeout):
        if os.geteuid() != 0:
            raise RuntimeError("these tests start the service as its system user and must run as root")
        self.scratch = tempfile.mkdtemp(prefix="tela_test_")
        os.chmod(self.scratch, 0o755)
        self.root = os.path.join(self.scratch, "root")
        debs = glob.glob(os.path.join(WORK, f"{NAME}_*.deb"))
        if not debs:
            raise RuntimeError(f"no package in {WORK}: the package.build test has not run")
        run(["dpkg-deb", "-x", debs[0], self.root])
        self.ensure_system_user()
        self.make_database()
        self.configure(idle_timeout)
        try:
            self.start()
        except BaseException:
            self.stop()
            raise

    def path(self, absolute):
        return self.root + absolute

    def ensure_system_user(self):
        try:
            pwd.getpwnam(USER)
        except KeyError:  # as the package's postinst makes it
            run(["adduser", "--system", "--group", "--quiet", "--home", f"/var/lib/{NAME}",
                 "--no-create-home", USER])
        entry = pwd.getpwnam(USER)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid

    def make_database(self):
        self.data = os.path.join(self.scratch, "data")
        os.mkdir(self.data)
        self.db = os.path.join(self.data, "erp.db")
        run([self.path("/usr/bin/corvanta-erpdb"), "demo", self.db])
        for folder, _, files in os.walk(self.data):
            os.chown(folder, self.uid, self.gid)
            for name in files:
                os.chown(os.path.join(folder, name), self.uid, self.gid)
        # The link beside the program names the machine's /etc; here it
        # names the root's own copy.
        conf = self.path(f"/etc/{NAME}/corvanta_db.ini")
        link = self.path(f"/usr/lib/{NAME}/corvanta_db.ini")
        os.remove(link)
        os.symlink(conf, link)
        with open(conf, encoding="utf-8") as f:
            lines = [f"Server Name={self.db}\n" if l.startswith("Server Name=") else l for l in f]
        with open(conf, "w", encoding="utf-8") as f:
            f.writelines(lines)

    def configure(self, idle_timeout):
        self.unit = unit_entries(self.path("/" + UNIT))
        conf_file = self.unit["EnvironmentFile"][0]
        self.conf_path = self.path(conf_file)
        shipped = environment_file(self.conf_path)
        self.web_port, self.vnc_port, self.display = free_port(), free_port(), free_display()
        changed = {
            "WEB_PORT": str(self.web_port),
            "VNC_PORT": str(self.vnc_port),
            "DISPLAY_NUMBER": str(self.display),
            "IDLE_TIMEOUT": str(idle_timeout),
        }
        for key in ("CERTIFICATE", "CERTIFICATE_KEY", "PASSWORD_FILE"):
            changed[key] = self.path(shipped[key])
        with open(self.conf_path, encoding="utf-8") as f:
            lines = f.readlines()
        with open(self.conf_path, "w", encoding="utf-8") as f:
            for line in lines:
                key = line.split("=", 1)[0]
                f.write(f"{key}={changed[key]}\n" if key in changed and "=" in line else line)
        self.settings = environment_file(self.conf_path)
        # As root, as the operator and the package's postinst run them.
        run([self.path(f"/usr/lib/{NAME}/tela-certificado"), self.conf_path])
        run([self.path(f"/usr/sbin/{NAME}-tela-senha"), self.conf_path], input=PASSWORD + "\n")

    def start(self):
        """ExecStart as the unit runs it."""
        unit = self.unit
        self.runtime = os.path.join(self.scratch, "run", unit["RuntimeDirectory"][0])
        os.makedirs(self.runtime)
        os.chown(self.runtime, self.uid, self.gid)
        os.chmod(self.runtime, int(unit["RuntimeDirectoryMode"][0], 8))
        self.log_path = os.path.join(self.scratch, "service.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(self.exec_start(), env=self.unit_environment(self.settings), cwd=self.data,
                                        stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.time() + 60
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"the service ended at start with {self.process.returncode}: {self.log_text()}")
            if self.web_answers() and DIALOG_TITLE in self.windows():
                return
            time.sleep(0.3)
        raise RuntimeError(f"the service did not show its dialog within 60 s: {self.log_text()}")

    def exec_start(self):
        """The unit's ExecStart, as its User and Group, without new privileges."""
        unit = self.unit
        return ["setpriv", f"--reuid={unit['User'][0]}", f"--regid={unit['Group'][0]}", "--init-groups",
                "--no-new-privs", self.path(unit["ExecStart"][0])]

    def unit_environment(self, settings):
        """What systemd gives ExecStart: the EnvironmentFile's settings, the
        unit's Environment less its UnsetEnvironment, RUNTIME_DIRECTORY."""
        environment = {"PATH": "/usr/local/bin:/usr/bin:/bin", "RUNTIME_DIRECTORY": self.runtime,
                       "HOME": f"/var/lib/{NAME}"}
        environment.update(settings)
        for assignment in " ".join(self.unit.get("Environment", [])).split():
            key, value = assignment.split("=", 1)
            environment[key] = value
        for key in " ".join(self.unit.get("UnsetEnvironment", [])).split():
            environment.pop(key, None)
        return environment

    def log_text(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def web_answers(self):
        try:
            self.https_get("/")
            return True
        except OSError:
            return False

    def https_get(self, path):
        context = ssl.create_default_context(cafile=self.settings["CERTIFICATE"])
        context.check_hostname = False
        connection = http.client.HTTPSConnection("127.0.0.1", self.web_port, timeout=10, context=context)
        try:
            connection.request("GET", path)
            response = connection.getresponse()
            return response.status, response.read().decode("utf-8", "replace")
        finally:
            connection.close()

    def as_user(self, user, command, xauthority):
        """Runs an X client on the service's display as `user`."""
        environment = {"PATH": "/usr/bin:/bin", "DISPLAY": f":{self.display}", "LANG": "C.UTF-8"}
        if xauthority:
            environment["XAUTHORITY"] = xauthority
        return subprocess.run(["setpriv", f"--reuid={user}", f"--regid={user}", "--init-groups"] + command,
                              env=environment, capture_output=True, text=True, timeout=30)

    def windows(self):
        """The top-level windows of the display, as the system user sees them."""
        return self.as_user(USER, ["xwininfo", "-root", "-children"], self.runtime + "/Xauthority").stdout

    def processes(self):
        """(user, pid, command line) of every process of the service."""
        self.process.poll()  # the service's own process, once ended, is no zombie of ours
        listing = subprocess.run(["ps", "-o", "user:32=,pid=,stat=,args=", "--sid", str(self.process.pid)],
                                 capture_output=True, text=True).stdout
        rows = [line.split(None, 3) for line in listing.splitlines() if line.strip()]
        return [(user, pid, args) for user, pid, stat, args in rows if not stat.startswith("Z")]

    def sql(self, statement):
        return run([self.path("/usr/bin/corvanta-erpdb"), "sql", self.db], input=statement).stdout

    def stop(self):
        """Ends every process of the service's session, then removes the root."""
        try:
            for sig in (signal.SIGTERM, signal.SIGKILL):
                pids = [int(pid) for _, pid, _ in self.processes()]
                for pid in pids:
                    try:
                        os.kill(pid, sig)
                    except ProcessLookupError:
                        pass
                deadline = time.time() + 10
                while self.processes() and time.time() < deadline:
                    time.sleep(0.2)
                if not self.processes():
                    break
            self.process.wait(timeout=10)
        finally:
            self.log.close()
            shutil.rmtree(self.scratch, ignore_errors=True)


def chromium():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="tela_chromium_")
    for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--ignore-certificate-errors", "--window-size=1000,700", f"--user-data-dir={profile}"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(30)
    driver.profile = profile
    return driver


def close_browser(driver):
    driver.quit()
    shutil.rmtree(driver.profile, ignore_errors=True)


def sign_in(driver, port, password):
    """Opens the address and signs in; returns noVNC's verdict: connected or not."""
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions
    from selenium.webdriver.support.ui import WebDriverWait

    driver.get(f"https://127.0.0.1:{port}/")
    field = WebDriverWait(driver, 20).until(
        expected_conditions.visibility_of_element_located((By.ID, "noVNC_password_input")))
    field.send_keys(password)
    driver.find_element(By.ID, "noVNC_credentials_button").click()
    WebDriverWait(driver, 20).until(lambda d: connection_state(d) != "connecting")
    return connection_state(driver) == "connected"


def connection_state(driver):
    """noVNC's state, from the classes it puts on the page's root."""
    classes = driver.execute_script("return document.documentElement.className")
    for state in ("connected", "connecting", "disconnecting", "reconnecting"):
        if f"noVNC_{state}" in classes.split():
            return state
    return "disconnected"


def wait_for(what, condition, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.25)
    raise AssertionError(f"{what} did not happen within {seconds} s")


def rfb_handshake(port, security_type, response=None):
    """Talks VNC to the display's port directly: version, the security type
    chosen, and for VNC authentication a 16-byte answer to the challenge.
    Returns (types offered, security result or None, bytes after it)."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.recv(12)
        s.sendall(b"RFB 003.008\n")
        count = s.recv(1)[0]
        offered = list(s.recv(count))
        s.sendall(bytes([security_type]))
        if security_type == 2:
            s.recv(16)
            s.sendall(response)
        s.settimeout(5)
        try:
            result = s.recv(4)
        except socket.timeout:
            return offered, None, b""
        if len(result) < 4:
            return offered, None, b""
        s.sendall(b"\x01")  # ClientInit: shared
        try:
            rest = s.recv(4096)
        except (socket.timeout, ConnectionResetError):
            rest = b""
        return offered, int.from_bytes(result, "big"), rest


class Security(unittest.TestCase):
    IDLE_TIMEOUT = 15

    @classmethod
    def setUpClass(cls):
        cls.service = TelaService(idle_timeout=cls.IDLE_TIMEOUT)

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()

    def test_plain_http_gets_no_answer(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.service.web_port, timeout=10)
        try:
            with self.assertRaises((http.client.HTTPException, OSError),
                                   msg="a plain HTTP request got an HTTP answer"):
                connection.request("GET", "/vnc.html")
                connection.getresponse().read()
        finally:
            connection.close()

    def test_pages_are_served_over_tls_and_no_folder_is_listed(self):
        cases = [("/", 200, "vnc.html"), ("/vnc.html", 200, "noVNC"), ("/app/", 404, None),
                 ("/core/", 404, None), ("/vendor/", 404, None), ("/nothing.html", 404, None)]
        for path, status, text in cases:
            with self.subTest(path=path):
                got, body = self.service.https_get(path)
                self.assertEqual(got, status, f"GET {path} answered {got}: {body[:200]}")
                if text:
                    self.assertIn(text, body)
                else:
                    self.assertNotIn("Directory listing", body)

    def test_the_display_asks_for_the_vnc_password_and_refuses_a_wrong_one(self):
        offered, result, rest = rfb_handshake(self.service.vnc_port, 1)
        self.assertEqual(offered, [2], "the display offers other security types than VNC authentication")
        self.assertNotEqual(result, 0, "the display accepted a connection without password")
        self.assertEqual(rest[:4], b"", "the display sent its screen without a password")
        _, result, rest = rfb_handshake(self.service.vnc_port, 2, bytes(16))
        self.assertEqual(result, 1, "a wrong password was not refused")
        self.assertNotIn(b"Integra", rest, "a wrong password got the desktop's name")

    def test_the_browser_with_a_wrong_or_no_password_sees_no_dialog(self):
        driver = chromium()
        try:
            for password in ("", "errada12"):
                with self.subTest(password=password or "(none)"):
                    self.assertFalse(sign_in(driver, self.service.web_port, password),
                                     "the browser got connected")
        finally:
            close_browser(driver)

    def test_without_password_or_certificate_the_service_does_not_start(self):
        cases = [("PASSWORD_FILE", "no password can be read"), ("CERTIFICATE", "cannot be read"),
                 ("CERTIFICATE_KEY", "cannot be read")]
        for key, message in cases:
            with self.subTest(missing=key):
                settings = dict(self.service.settings, **{key: self.service.settings[key] + ".missing"})
                started = subprocess.run(self.service.exec_start(), env=self.service.unit_environment(settings),
                                         cwd=self.service.data, capture_output=True, text=True, timeout=30)
                self.assertEqual(started.returncode, 78, started.stderr)
                self.assertIn(message, started.stderr)

    def test_the_vnc_port_listens_on_loopback_only(self):
        table = run(["ss", "-Hltn"]).stdout.splitlines()
        local = [line.split()[3] for line in table]
        vnc = [address for address in local if address.rsplit(":", 1)[1] == str(self.service.vnc_port)]
        self.assertTrue(vnc, f"nothing listens on the VNC port {self.service.vnc_port}")
        for address in vnc:
            self.assertIn(address.rsplit(":", 1)[0], ("127.0.0.1", "[::1]"), f"the VNC port listens on {address}")
        x_port = str(6000 + self.service.display)
        self.assertFalse([a for a in local if a.rsplit(":", 1)[1] == x_port], "the display listens on TCP")

    def test_another_local_user_cannot_open_the_display(self):
        cookie = self.service.runtime + "/Xauthority"
        own = self.service.as_user(USER, ["xdpyinfo"], cookie)
        self.assertEqual(own.returncode, 0, f"the system user cannot open its own display: {own.stderr}")
        for xauthority in (None, cookie):
            with self.subTest(cookie_file=xauthority or "(none)"):
                other = self.service.as_user("nobody", ["xdpyinfo"], xauthority)
                self.assertNotEqual(other.returncode, 0, "the user nobody opened the display")
        mode = os.stat(cookie).st_mode & 0o777
        self.assertEqual(mode & 0o077, 0, f"the cookie file has mode {mode:o}")

    def test_no_secret_in_the_process_list(self):
        cookie = self.service.as_user(USER, ["xauth", "-f", self.service.runtime + "/Xauthority", "list"],
                                      None).stdout.split()[-1]
        listing = run(["ps", "-eww", "-o", "args="]).stdout
        for name, secret in (("password", PASSWORD), ("display cookie", cookie)):
            with self.subTest(secret=name):
                self.assertNotIn(secret, listing)

    def test_every_part_runs_as_the_system_user(self):
        parts = {"Xvnc": None, "tela-web": None, f"/usr/lib/{NAME}/{NAME}": None}
        for user, pid, args in self.service.processes():
            self.assertEqual(user, USER, f"process {pid} runs as {user}: {args}")
            for part in parts:
                if part in args:
                    parts[part] = pid
        for part, pid in parts.items():
            self.assertIsNotNone(pid, f"no process of the service runs {part}")

    def test_secrets_are_readable_by_root_and_the_system_user_only(self):
        for key in ("PASSWORD_FILE", "CERTIFICATE_KEY"):
            with self.subTest(file=key):
                info = os.stat(self.service.settings[key])
                self.assertEqual((info.st_uid, info.st_gid, info.st_mode & 0o777), (0, self.service.gid, 0o640))

    def test_one_browser_at_a_time_and_an_idle_one_is_disconnected(self):
        first, second = chromium(), chromium()
        try:
            self.assertTrue(sign_in(first, self.service.web_port, PASSWORD), "the right password was refused")
            self.assertFalse(sign_in(second, self.service.web_port, PASSWORD),
                             "a second browser got connected beside the first")
            self.assertEqual(connection_state(first), "connected", "the second sign-in ended the first")
            wait_for("the end of the idle session", lambda: connection_state(first) == "disconnected",
                     self.IDLE_TIMEOUT + 20)
        finally:
            close_browser(first)
            close_browser(second)


class Browser(unittest.TestCase):
    """The operator's run through the browser, checked against the same run
    in process."""

    def setUp(self):
        self.service = TelaService(idle_timeout=900)
        self.addCleanup(self.service.stop)

    def dialog_window(self):
        return [line for line in self.service.windows().splitlines() if DIALOG_TITLE in line]

    def dialog_program(self):
        """The pid of the program that shows the dialog now."""
        programs = [pid for _, pid, args in self.service.processes() if args.endswith(f"/{NAME} tela")]
        return programs[0] if programs else None

    def history(self):
        return self.service.sql(
            "select codigo_empresa || ';' || automatico || ';' || to_char(data_inicial, 'YYYYMMDD') || ';' ||"
            " to_char(data_final, 'YYYYMMDD') || ';' || nvl(mensagem_integracao, '-')"
            " from varko_ven.historico_lumetra order by id_historico_lumetra;").split()

    def test_an_operator_exports_a_period_with_the_summary(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys

        today = datetime.date.today()
        first, last = today - datetime.timedelta(days=10), today - datetime.timedelta(days=1)
        first_program = self.dialog_program()
        driver = chromium()
        try:
            self.assertTrue(sign_in(driver, self.service.web_port, PASSWORD), "the right password was refused")
            # The focus is in the initial date, its text selected: type over
            # it, Enter to the final date, Enter to the check box, Space.
            ActionChains(driver).send_keys(first.strftime("%d/%m/%Y"), Keys.ENTER,
                                           last.strftime("%d/%m/%Y"), Keys.ENTER, " ").perform()
            time.sleep(1)
            driver.save_screenshot(os.path.join(ARTIFACTS, "tela-dialogo.png"))
            # Gerar, clicked where the dialog shows it; then Enter on the
            # confirmation's default button, Sim.
            canvas = driver.find_element(By.CSS_SELECTOR, "#noVNC_container canvas")
            x, y = self.dialog_origin()
            ActionChains(driver).move_to_element_with_offset(
                canvas, x + 37 - canvas.size["width"] // 2, y + 20 - canvas.size["height"] // 2).click().perform()
            wait_for("the confirmation", lambda: "Confirmação" in self.service.windows(), 20)
            ActionChains(driver).send_keys(Keys.ENTER).perform()
            wait_for("the closing message", lambda: "Informação" in self.service.windows(), 180)
            driver.save_screenshot(os.path.join(ARTIFACTS, "tela-mensagem.png"))
            browser_history = self.history()
            ActionChains(driver).send_keys(Keys.ENTER).perform()
            wait_for("a fresh dialog of a new program",
                     lambda: self.dialog_program() not in (None, first_program) and self.dialog_window(), 30)
            self.assertEqual(connection_state(driver), "connected", "the browser lost the display")
        finally:
            close_browser(driver)

        companies = sorted(os.listdir(os.path.join(self.service.data, "out")))
        self.assertTrue(companies, "the demo database has no company folders")
        period = f"{first:%Y%m%d};{last:%Y%m%d}"
        self.assertEqual(browser_history, [f"{int(c)};0;{period};-" for c in companies])

        browser_files = os.path.join(self.service.scratch, "browser")
        shutil.move(os.path.join(self.service.data, "out"), browser_files)
        for company in companies:
            os.makedirs(os.path.join(self.service.data, "out", company))
        reference = subprocess.run([REFERENCE_EXPORT, self.service.db, f"{first:%Y%m%d}", f"{last:%Y%m%d}", "1"],
                                   capture_output=True, text=True, env=dict(os.environ, LANG="pt_BR.UTF-8"))
        self.assertEqual(reference.returncode, 0, reference.stdout + reference.stderr)
        for company in companies:
            names = sorted(os.listdir(os.path.join(browser_files, company)))
            self.assertEqual(len(names), 6, f"company {company}: {names}")
            match, mismatch, errors = filecmp.cmpfiles(os.path.join(browser_files, company),
                                                       os.path.join(self.service.data, "out", company),
                                                       names, shallow=False)
            self.assertEqual((mismatch, errors), ([], []), f"company {company}: files differ from the in-process run")
        self.assertEqual(self.history()[len(browser_history):], browser_history)

    def dialog_origin(self):
        """Where the dialog's window sits on the display (x, y)."""
        line = self.dialog_window()[0]
        geometry = line.rsplit(")", 1)[1].split()[0]  # WxH+X+Y
        _, x, y = geometry.split("+")
        return int(x), int(y)


if __name__ == "__main__":
    os.makedirs(ARTIFACTS, exist_ok=True)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase({"security": Security, "browser": Browser}[MODE])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
