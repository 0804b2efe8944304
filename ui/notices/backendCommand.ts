/** The address and command line the backend banner shows, for the backend this page talks to. */

export interface BackendStart {
  /** host:port, e.g. localhost:8000 */
  address: string;
  /** Run from the repository's backend/ folder. */
  command: string;
}

export function backendStart(base: string): BackendStart {
  const url = new URL(base);
  const port = url.port || (url.protocol === 'https:' ? '443' : '80');
  return { address: `${url.hostname}:${port}`, command: `../build/bin/tessaly-backend --port ${port} --ui ../dist` };
}
